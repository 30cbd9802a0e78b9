// What is found in the lines of captures and logs, and what only looks like it.
#include "redact/find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "redact/values.h"

namespace qvhost::redact {

namespace {

// "network 192.0.2.7, users alice": each once, in the order of the text.
std::string found_in(const std::string& text) {
    std::vector<Found> all;
    Values values;
    find_all(text, [&](const Found& found) {
        if (values.value_of(text.substr(found.at, found.size), found.form, found.in_own_field))
            all.push_back(found);
    });
    std::sort(all.begin(), all.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
    std::string told;
    std::size_t end = 0;
    for (const auto& found : all) {
        if (found.at < end) continue;  // the same once more
        end = found.at + found.size;
        told += (told.empty() ? "" : ", ") + std::string(name_of(found.which)) + ' ' +
                text.substr(found.at, found.size);
    }
    return told;
}

struct Case {
    const char* text;
    const char* found;
};

// clang-format off
const Case kFound[] = {
    // serial numbers, UUIDs, tags, WWNs
    {"\tSerial Number: EXS0001234",                         "serials EXS0001234"},
    {" Product Serial        : PSA0001",                    "serials PSA0001"},
    {"Serial Number = EXC0001",                             "serials EXC0001"},
    {"  Serial Number       PS0000001",                     "serials PS0000001"},
    {"  \"serial_number\": \"EXN0001\",",                   "serials EXN0001"},
    {"usb 1-1: SerialNumber: 4C530001231109",               "serials 4C530001231109"},
    {"Model: EXPS800, firmware 1.2, serial PSD0001, ok",    "serials PSD0001"},
    {"E: ID_SERIAL_SHORT=EX12AB34",                         "serials EX12AB34"},
    {"\tUUID: 4c4c4544-0042-3510-8052-b4c04f4e3132",        "serials 4c4c4544-0042-3510-8052-b4c04f4e3132"},
    {"root=UUID=8b0cd3ae-1a2b-4c3d-9e8f-001122334455 ro",   "serials 8b0cd3ae-1a2b-4c3d-9e8f-001122334455"},
    {"\tAsset Tag: rack 7 / 12",                            "serials rack 7 / 12"},
    {"WWN = 5000C500A1B2C3D4",                              "serials 5000C500A1B2C3D4"},
    {"LU WWN Device Id: 5 000c50 0a1b2c3d4",                "serials 5 000c50 0a1b2c3d4"},
    {"wwn-0x5000c500a1b2c3d4-part1",                        "serials 5000c500a1b2c3d4"},
    {"scsi-35000c500a1b2c3d4",                              "serials 5000c500a1b2c3d4"},
    {"naa.600508b1001c4d2a9f3b7e6a5c1d0e2f",                "serials 600508b1001c4d2a9f3b7e6a5c1d0e2f"},
    {"SAS Address =  500605b0a1b2c3d0",                     "serials 500605b0a1b2c3d0"},
    {"port 50:00:c5:00:a1:b2:c3:d5 up",                     "serials 50:00:c5:00:a1:b2:c3:d5"},
    {"  Array UUID : 3aaa0122:29827cfa:5331ad66:ca767371",  "serials 3aaa0122:29827cfa:5331ad66:ca767371"},
    {"_MACHINE_ID=3f0c1d2e4b5a69788796a5b4c3d2e1f0",        "serials 3f0c1d2e4b5a69788796a5b4c3d2e1f0"},
    // addresses and names of the network
    {"MAC Address - 00:25:90:ab:cd:ef",                     "network 00:25:90:ab:cd:ef"},
    {"eth0: 0025.90ab.cdef is up",                          "network 0025.90ab.cdef"},
    {"igb 0000:03:00.0 eth0:00:25:90:ab:cd:ef",             "network 00:25:90:ab:cd:ef"},
    {"  link/ether 00:25:90:ab:cd:ef brd ff:ff:ff:ff:ff:ff", "network 00:25:90:ab:cd:ef"},
    {"physical address 00-25-90-AB-CD-EF",                  "network 00-25-90-AB-CD-EF"},
    {"IP Address               - 192.0.2.107",              "network 192.0.2.107"},
    {"  inet 10.20.30.40/24 brd 10.20.30.255 scope global", "network 10.20.30.40, network 10.20.30.255"},
    {"connect to 10.20.30.40:623: refused",                 "network 10.20.30.40"},
    {"inet6 fe80::225:90ff:feab:cdef/64 scope link",        "network fe80::225:90ff:feab:cdef"},
    {"from 2001:db8:12::7 port 50022",                      "network 2001:db8:12::7"},
    {"2001:0db8:0012:0000:0000:0000:0000:0007",             "network 2001:0db8:0012:0000:0000:0000:0000:0007"},
    {"Host Name                - bmc77.example.com",        "network bmc77.example.com"},
    {"hostname: web12",                                     "network web12"},
    {"Nov 22 14:00:01 web12 kernel: md0: clean",            "network web12"},
    {"2026-11-22T14:00:01+0000 web12 sshd[12]: closed",     "network web12"},
    {"Linux web12 5.10.0-8-amd64 #1 SMP Debian",            "network web12"},
    {"search corp.example.org lab.example.org",             "network corp.example.org, network lab.example.org"},
    {"nfs: server files.corp.example.org not responding",   "network files.corp.example.org"},
    {"GET https://vault.acme-inc.com:8200/v1/x",            "network vault.acme-inc.com"},
    // users
    {"sshd[1]: Accepted password for alice from 10.1.2.3 port 22 ssh2", "users alice, network 10.1.2.3"},
    {"sshd[1]: Failed password for invalid user bob7 from 10.1.2.3", "users bob7, network 10.1.2.3"},
    {"sudo:    carol : TTY=pts/0 ; PWD=/home/carol ; USER=root", "users carol, users carol, users root"},
    {"pam_unix(sshd:session): session opened for user dave(uid=1004) by erin(uid=0)", "users dave, users erin"},
    {"2   frank            true    false      true       ADMINISTRATOR", "users frank"},
    {"mail to grace@corp.example.org failed",               "users grace, network corp.example.org"},
    {"alice:x:1000:1000:Alice Liddell,,,:/home/alice:/bin/bash", "users alice, users Alice Liddell, users alice"},
    {"uid=1000(ivan) gid=1000(ivan)",                       "users ivan"},
    {"rhost=10.1.2.3 user=heidi",                           "network 10.1.2.3, users heidi"},
    // passwords and keys
    {"password=hunter2!",                                   "secrets hunter2!"},
    {"  \"password\": \"pa ss\\\"w0rd\",",                  "secrets pa ss\\\"w0rd"},
    {"ipmitool -I lanplus -H 10.1.2.3 -U ops1 -P S3cret lan print", "network 10.1.2.3, users ops1, secrets S3cret"},
    {"https://ivan:t0psecret@db.corp.example.org/x",        "users ivan, secrets t0psecret, network db.corp.example.org"},
    {" SNMP Community String : c0mmun1ty",                  "secrets c0mmun1ty"},
    {"Authorization: Bearer abcdef0123456789",              "secrets abcdef0123456789"},
    {"key AKIAIOSFODNN7EXAMPLE used",                       "secrets AKIAIOSFODNN7EXAMPLE"},
    {"X-Session eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln end", "secrets eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln"},
    {"key sk-proj-0123456789abcdefABCDEF used",             "secrets sk-proj-0123456789abcdefABCDEF"},
    {"judy:$6$saltsalt$" "0123456789abcdefghijklmnopqrstuv:19000:0:99999:7:::", "users judy, secrets $6$saltsalt$0123456789abcdefghijklmnopqrstuv"},
    {"-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA\nx7Gq+/9=\n-----END RSA PRIVATE KEY-----", "secrets MIIEowIBAAKCAQEA, secrets x7Gq+/9="},
    {"api_key: 0a1b2c3d4e5f",                               "secrets 0a1b2c3d4e5f"},
    // as tools are called
    {"curl -u alice:Winter2024! https://10.1.2.3/redfish/v1",  "users alice, secrets Winter2024!, network 10.1.2.3"},
    {"curl --user alice:Winter2024! -k https://10.1.2.3/",  "users alice, secrets Winter2024!, network 10.1.2.3"},
    {"sshpass -pWinter2024 ssh ops1@10.1.2.3",              "secrets Winter2024, users ops1, network 10.1.2.3"},
    {"ipmitool user set password 2 Winter2024 16",          "secrets Winter2024"},
    {"ipmitool user set name 3 frank7",                     "users frank7"},
    {"ipmitool lan set 1 snmp Winter2024",                  "secrets Winter2024"},
    {"ipmi-sensors -h 10.1.2.3 -u frank7 -p Winter2024",    "network 10.1.2.3, users frank7, secrets Winter2024"},
    {"racadm -r 10.1.2.3 -u frank7 -p Winter2024 getsel",   "network 10.1.2.3, users frank7, secrets Winter2024"},
    {"snmpwalk -v2c -c Winter2024 10.1.2.3 system",         "secrets Winter2024, network 10.1.2.3"},
    {"snmpget -v3 -u frank7 -A Winter2024 -X Summer2025 10.1.2.3", "users frank7, secrets Winter2024, secrets Summer2025, network 10.1.2.3"},
    {"ldapsearch -D cn=frank7,dc=corp -w Winter2024 -b dc=corp", "users frank7, secrets Winter2024"},
    {"smbclient //srv/share -U frank7%Winter2024",          "users frank7, secrets Winter2024"},
    {"mount -o username=frank7,password=Winter2024 //s/x",  "users frank7, secrets Winter2024"},
    {"redis-cli -a Winter2024 ping",                        "secrets Winter2024"},
    {"docker login -u frank7 -p Winter2024",                "users frank7, secrets Winter2024"},
    {"openssl rsa -in key -passout pass:Winter2024",        "secrets Winter2024"},
    {"tool --http-password Winter2024",                     "secrets Winter2024"},
    {"tool --admin-password=Winter2024",                    "secrets Winter2024"},
    {"tool /password:Winter2024",                           "secrets Winter2024"},
    {"storcli /c0 set securitykey=Winter2024 keyid=k1",     "secrets Winter2024"},
    {"storcli64 /c0 set personality passphrase=Winter2024", "secrets Winter2024"},
    // as files and environments have them
    {"PGPASSWORD=Winter2024",                               "secrets Winter2024"},
    {"MYSQL_PWD=Winter2024",                                "secrets Winter2024"},
    {"DB_PASS='Winter 2024'",                               "secrets Winter 2024"},
    {"dbpassword: Winter2024",                              "secrets Winter2024"},
    {"adminpw=Winter2024",                                  "secrets Winter2024"},
    {"rootpw Winter2024",                                   "secrets Winter2024"},
    {"AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEX", "secrets wJalrXUtnFEMI/K7MDENG/bPxRfiCYEX"},
    {"AccountKey=q83vEjRWeJCrze8SNFZ4kA==;EndpointSuffix=x", "secrets q83vEjRWeJCrze8SNFZ4kA=="},
    {"Server=db;Uid=frank7;Pwd=Winter2024;",                "users frank7, secrets Winter2024"},
    {"ldap_default_authtok = Winter2024",                   "secrets Winter2024"},
    {"com2sec readonly default Winter2024",                 "secrets Winter2024"},
    {"trapcommunity Winter2024",                            "secrets Winter2024"},
    {"snmp-server community Winter2024 RO",                 "secrets Winter2024"},
    {"createUser frank7 SHA Winter2024 AES Summer2025",     "users frank7, secrets Winter2024, secrets Summer2025"},
    {"node.session.auth.password = Winter2024",             "secrets Winter2024"},
    {"http_proxy=http://frank7:Winter2024@10.1.2.3:3128",   "users frank7, secrets Winter2024, network 10.1.2.3"},
    {"<password>Winter2024</password>",                     "secrets Winter2024"},
    {"X-Auth-Token: 0a1b2c3d4e5f",                          "secrets 0a1b2c3d4e5f"},
    {"Proxy-Authorization: Basic ZnJhbms3OldpbnRlcg==",     "secrets ZnJhbms3OldpbnRlcg=="},
    {"Cookie: SESSIONID=0a1b2c3d4e5f; path=/",              "secrets SESSIONID=0a1b2c3d4e5f"},
    // hashes and keys
    {"frank7:$apr1$saltsalt$0123456789abcdefghijkl",        "users frank7, secrets $apr1$saltsalt$0123456789abcdefghijkl"},
    {"$argon2id$v=19$m=65536,t=3,p=4$c2FsdHNhbHQ$aGFzaGhhc2g", "secrets $argon2id$v=19$m=65536,t=3,p=4$c2FsdHNhbHQ$aGFzaGhhc2g"},
    {"hash {SSHA}W6ph5Mm5Pz8GgiULbPgzG37mj9gq",             "secrets W6ph5Mm5Pz8GgiULbPgzG37mj9gq"},
    {"hash {SHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g=",              "secrets W6ph5Mm5Pz8GgiULbPgzG37mj9g="},
    {"frank7:abJnggxhB/yWI:19000:0:99999:7:::",             "users frank7, secrets abJnggxhB/yWI"},
    {"\"-----BEGIN PRIVATE KEY-----\\nMIIEvQIBADAN\\nBgkqhkiG9w0B\\n-----END PRIVATE KEY-----\\n\"", "secrets MIIEvQIBADAN, secrets BgkqhkiG9w0B"},
    {"key xoxa-0123456789abcdef used",                      "secrets xoxa-0123456789abcdef"},
    {"key ghu_0123456789abcdefABCDEF used",                 "secrets ghu_0123456789abcdefABCDEF"},
    {"key ya29.a0AfH6SMBx0123456789abcdef used",            "secrets ya29.a0AfH6SMBx0123456789abcdef"},
    // users in logs
    {"CRON[12]: (frank7) CMD (/usr/bin/true)",              "users frank7"},
    {"passwd[12]: password changed for frank7",             "users frank7"},
    {"usermod[12]: change user 'frank7' password",          "users frank7"},
    {"gpasswd[12]: user frank7 added by root to group x",   "users frank7"},
    {"User frank7 logged in from 10.1.2.3",                 "users frank7, network 10.1.2.3"},
    {"Failed login for frank7 from 10.1.2.3",               "users frank7, network 10.1.2.3"},
    {"su[12]: (to root) frank7 on pts/1",                   "users frank7"},
    {"ssh -l frank7 10.1.2.3",                              "users frank7, network 10.1.2.3"},
    {"home directory /export/home/frank7/.ssh",             "users frank7"},
};

const char* const kLookalikes[] = {
    // versions
    "Firmware Version = 4.680.00-8290", "Firmware Version: 24.21.0.126", "BIOS Version : 1.2.3.4", "fw 7.5.0.3 driver 1.2.1.5",
    "ipmitool version 1.8.18", "driver: megaraid_sas 07.714.04.00", "smartctl 7.3 2022-02-28 r5338", "libfoo-1.2.3.4-5.x86_64",
    "FW Package Build = 24.21.0-0126", "Linux version 5.10.0-8-amd64 (gcc 10.2.1)", "nvme 1.3.0.1 release", "v10.3.0.4",
    "\"version\": \"10.2.3.4\"", "Product Revision 2.0.0.1", "kernel 4.19.0.25", "oid .1.3.6.1.4.1.674.10892.5",
    // sizes, readings, counters, times, dates
    "User Capacity: 4,000,787,030,016 bytes [4.00 TB]", "CPU Temp | 41.000 | degrees C | ok | 5.000 | 95.000", "Size = 3.637 TB",
    "12:34:56", "2026-11-22T14:00:01Z", "Nov 22 14:00:01", "Nov 22 14:00:01  sshd[1]: no host",
    "uptime 12:34:56.789", "[    1.234567] md0: clean", "10-20-30-40-50-60",
    "2026-11-22-14-00-01", "BogoMIPS: 4788.93", "1111111111111111", "intr 5012345678901234 0 0",
    // addresses of hardware
    "0000:03:00.0 RAID bus controller", "PCI Address = 00:3b:00:00", "mem 0xfe800000-0xfe8fffff", "Address: 0xF0000",
    "pci 0000:00:1f.2: [8086:1d02] type 00", "OUI 00:25:90", "maker 00-25-90", "c0:e252:s3 rebuild", "at 0x5000", "ffff8880a1b2c3d4",
    "RIP: 0010:[<ffffffff8105f3a4>]", "Memory Slot 10:5", "Bus 001 Device 002: ID 8087:0024", "EID:Slt DID State", "std::string", "abc::def",
    // words
    "serial8250: ttyS1 at I/O 0x2f8 (irq = 3) is a 16550A", "Serial: 8250/16550 driver, 32 ports, IRQ sharing enabled",
    "Serial Attached SCSI controller: (rev 02)", "USB device strings: Mfr=1, Product=2, SerialNumber=3", "Serial Number: Not Specified",
    "\tAsset Tag: To Be Filled By O.E.M.", "\tUUID: 00000000-0000-0000-0000-000000000000", "Serial Number: NO DIMM",
    "Partition GUID code: C12A7328-F81F-11D2-BA4B-00A0C93EC93B (EFI system partition)", "Subnet Mask : 255.255.255.0",
    "IP Address : 0.0.0.0", "listening on 127.0.0.1", "::1", "link/ether ff:ff:ff:ff:ff:ff", "MAC Address : 00:00:00:00:00:00",
    "Auth Type Support : NONE MD2 MD5 PASSWORD", "Password: required", "password authentication is disabled", "Security Key Assigned = No",
    "Host: scsi0 Channel: 00 Id: 00 Lun: 00", "Host Interface = PCI-E", "domain: 0", "Home page is http://www.smartmontools.org/",
    "see https://www.kernel.org/doc/html/latest", "getty@tty1.service: started", "systemd-fsck@dev-sda1.service", "Max User IDs : 15",
    "user space 12 of user mode", "session opened for user root by (uid=0)", "Server: 12", "cat /etc/os-release > host_os_release.txt",
    "report/data/27-LANINFO-1.js", "org.freedesktop.systemd1.Manager", "Token bucket: 5", "Drive Temperature =  31C (87.80 F)",
    "10.000 11.000 12.000", "Enabled user count : 2", "Key: none", "User Name: N/A", "search for it", "server is up",
    // options and words that stand in secrets elsewhere
    "storcli /c0 show -p 5", "mkdir -p /var/tmp/collection", "ipmitool -I lan -p 623 sel", "grep -c error messages", "ps -u root",
    "lspci -k -v", "ls -l -A -X", "tail -c 100 file", "wc -w words", "smartctl -a /dev/sda", "sort -u names", "uname -a",
    "-P <password> remote password", "user set password <user id> [<password> <16|20>]", "user set name <user id> <username>",
    "snmpd -c /etc/snmp/snmpd.conf -u snmp", "1 user logged in", "user session logged in", "ipmi-sensors -h prints usage",
    "the machine account password change failed", "virtual machine login prompt", "password aging is off", "no password set", "Password Policy: none", "community edition", "token ring", "token 5 of 7",
    "Secret Service: active", "set name of host", "user set for boot", "Login: disabled", "Login Timeout = 60", "pw", "UID LED: off", "uid=0(root)",
    "PWD=/root", "OLDPWD=/root", "Passwords: 0 of 4", "Key Type: RSA 2048", "(sda1) mounted", "(none) CMD", "Session ID: 5",
    "Part Number: MZ-PASS480HE", "Part Number: SECRET-KEY-7", "Model: TOKEN=5", "Product Name: PASSWORD 1000-G2", "sensor1@host",
    "eth0@if5", "vlan10@eth0", "samba-4.1@ppc", "fw 4.680.00-8290", "4.680.00-8290", "Package: 24.21.0-0126", "BIOS = 6.36.00.3_4.19.08.00_0x06180203",
    "SG. 5", "SG.ab", "ya29 slots", "{SHA} is weak", "$1.50", "$HOME/$USER", "$argon2id$", "a:b:1:2:3:4:::", "sda:8:0:1:2:3:4:5:6",
    "OID = 1.3.6.1.4.1.343.2.10.3", "Temp: 41.0", "PD 252:0", "52:0", "00:03:00:00", "1.2.3.4.5", "2026.11.24", "11/20/2026 07:30:05",
    "0x06180203", "md5sum d41d8cd98f00b204e9800998ecf8427e", "sha256 of file", "/dev/disk/by-path/pci-0000:00:1f.2-ata-1",
    "pass: yes", "Pin : 4", "Pass : 12", "SMART overall-health self-assessment test result: PASSED", "Secure Boot: disabled",
};
// clang-format on

TEST(Find, WhatIsToBeReplaced) {
    for (const auto& [text, found] : kFound) EXPECT_EQ(found_in(text), found) << text;
}

TEST(Find, NotWhatLooksLikeIt) {
    for (const auto* const text : kLookalikes) EXPECT_EQ(found_in(text), "") << text;
}

// However lines are cut, nothing is read beyond them.
TEST(Find, InPartsOfLines) {
    for (const auto& [whole, found] : kFound) {
        const std::string text(whole);
        for (std::size_t begin = 0; begin < text.size(); begin += 3) {
            for (std::size_t end = begin; end <= text.size(); end += 3) {
                const std::string part = text.substr(begin, end - begin);
                find_all(part, [&](const Found& one) {
                    ASSERT_LE(one.at, part.size());
                    ASSERT_LE(one.size, part.size() - one.at);
                });
            }
        }
    }
}

}  // namespace

}  // namespace qvhost::redact
