// A value is replaced in every spelling, with its form and length kept.
#include "redact/redactor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/place.h"
#include "redact/read_back.h"
#include "redact/text_file.h"
#include "setting.h"
#include "text/case.h"

namespace qvhost::redact {

namespace {

ClassSet all_classes() { return classes_of("all"); }

// Every value has a replacement that is known.
struct Fixture {
    explicit Fixture(const std::vector<std::pair<Value, std::string>>& given) {
        std::map<Value, std::string> known;
        for (const auto& [value, replacement] : given) {
            known[value] = replacement;
            values.add(value.form == Form::ipv6 ? short_ipv6(value.canonical) : value.canonical,
                       Class::serials, value.form, true);
        }
        substitutes = Substitutes(std::string(64, 'a'), known);
    }
    std::string operator()(const std::string& text) const {
        return Redactor(all_classes(), values, substitutes).text(text);
    }
    Values values;
    Substitutes substitutes;
};

struct Case {
    const char* text;
    const char* expected;
};

TEST(Redactor, ReplacesEverySpelling) {
    const Fixture redacted({
        {{Form::text, "exd00000004"}, "kqx71335528"},
        {{Form::text, "web12"}, "qjb73"},
        {{Form::text, "12345"}, "84736"},
        {{Form::hex, "002590abcdef"}, "00731bfeda2c"},
        {{Form::ipv4, "10.20.30.140"}, "10.77.18.233"},
        {{Form::ipv6, "20010db8001200000000000000000007"}, "20010fa3004b00000000000000000009"},
    });
    constexpr Case kCases[] = {
        {"x EXD00000004 y", "x KQX71335528 y"},
        {"exd00000004", "kqx71335528"},
        {"by-id/ata-EX_EXD00000004-part1", "by-id/ata-EX_KQX71335528-part1"},
        {"EXD000\n00004", "KQX713\n35528"},
        {"EXD000\r\n    00004 z", "KQX713\r\n    35528 z"},
        {"45584430303030303030 34", "4b515837313333353532 38"},  // ASCII in hexadecimal digits
        {"45 58 44 30 30 30 30 30 30 30 34", "4b 51 58 37 31 33 33 35 35 32 38"},
        {"RVhEMDAwMDAwMDQ=", "S1FYNzEzMzU1Mjg="},  // base64
        {"XE0D0000004", "QK7X3153258"},            // words of two bytes, swapped
        {"40000000DXE", "82553317XQK"},            // the other way round
        {"web12 WEB12 web123 xweb12 web12.", "qjb73 QJB73 web123 xweb12 qjb73."},
        {"12345 123456 x12345", "84736 123456 x84736"},
        {"00:25:90:AB:CD:EF", "00:73:1B:FE:DA:2C"},
        {"00-25-90-ab-cd-ef", "00-73-1b-fe-da-2c"},
        {"0025.90ab.cdef", "0073.1bfe.da2c"},
        {"002590ABCDEF", "00731BFEDA2C"},
        {"ef:cd:ab:90:25:00", "2c:da:fe:1b:73:00"},  // byte order
        {"0x00 0x25 0x90 0xab 0xcd 0xef", "0x00 0x73 0x1b 0xfe 0xda 0x2c"},
        {"\\x00\\x25\\x90\\xab\\xcd\\xef", "\\x00\\x73\\x1b\\xfe\\xda\\x2c"},
        {"00:25:90:\nab:cd:ef", "00:73:1b:\nfe:da:2c"},
        {"10.20.30.140:623 110.20.30.140", "10.77.18.233:623 110.20.30.140"},
        {"ip-10-20-30-140", "ip-10-77-18-233"},
        {"0A141E8C 8c1e140a", "0A4D12E9 e9124d0a"},
        {"010.020.030.140", "010.077.018.233"},
        {"2001:db8:12::7/64", "2001:fa3:4b::9/64"},
        {"2001:DB8:12:0:0:0:0:7", "2001:FA3:4B:0:0:0:0:9"},
        {"2001:0db8:0012:0000:0000:0000:0000:0007", "2001:0fa3:004b:0000:0000:0000:0000:0009"},
        {"20010db8001200000000000000000007", "20010fa3004b00000000000000000009"},
    };
    for (const auto& [text, expected] : kCases) EXPECT_EQ(redacted(text), expected) << text;
}

TEST(Redactor, ReplacesUuidsInBothOrders) {
    const std::string uuid = "4c4c4544004235108052b4c04f4e3132",
                      other = "1a2b3c4d5e6f47a8b9c0d1e2f3a4b5c6";
    const Fixture redacted({{{Form::hex, uuid}, other}});
    EXPECT_EQ(redacted("4C4C4544-0042-3510-8052-B4C04F4E3132"),
              "1A2B3C4D-5E6F-47A8-B9C0-D1E2F3A4B5C6");
    EXPECT_EQ(redacted("44454c4c-4200-1035-8052-b4c04f4e3132"),
              "4d3c2b1a-6f5e-a847-b9c0-d1e2f3a4b5c6");
    EXPECT_EQ(redacted("VM-4c 4c 45 44 00 42 35 10-80 52 b4 c0 4f 4e 31 32"),
              "VM-1a 2b 3c 4d 5e 6f 47 a8-b9 c0 d1 e2 f3 a4 b5 c6");
}

TEST(Redactor, ReplacesWwnsAsNumbers) {
    const Fixture redacted({{{Form::hex, "5000c500a1b2c3d4"}, "5000c500b3a1d2e5"}});
    EXPECT_EQ(redacted(R"({"naa": 5, "oui": 3152, "id": 2712847316})"),
              R"({"naa": 5, "oui": 3152, "id": 3013726949})");
    EXPECT_EQ(redacted("LU WWN Device Id: 5 000c50 0a1b2c3d4"),
              "LU WWN Device Id: 5 000c50 0b3a1d2e5");
}

TEST(Redactor, TakesAListOfBytesForAValueButNotOneOfNumbers) {
    const Fixture redacted({{{Form::hex, "020000022001"}, "731bfeda2c54"}});
    EXPECT_EQ(redacted("{02, 00, 00, 02, 20, 01}"), "{73, 1b, fe, da, 2c, 54}");
    EXPECT_EQ(redacted("{0x02,0x00,0x00,0x02,0x20,0x01}"), "{0x73,0x1b,0xfe,0xda,0x2c,0x54}");
    const std::string numbers = "[0,2,0,0,0,0,2,2,0,0,1,0, 2, 0, 0, 0, 0, 2, 2, 0, 0, 1]";
    EXPECT_EQ(redacted(numbers), numbers);
    EXPECT_EQ(redacted("[1,2,02:00:00:02:20:01]"), "[1,2,73:1b:fe:da:2c:54]");
}

// Small files are looked at together; the first that holds a value, or has one in its name, is told.
TEST(ReadBack, TellsTheFirstOfManyFiles) {
    const Fixture redacted({{{Form::text, "exd00000004"}, "kqx71335528"}});
    const Redactor redactor(all_classes(), redacted.values, redacted.substitutes);
    const auto found = [&](std::size_t holds, std::size_t is_named) {
        ReadBack read(redactor.search());
        for (std::size_t i = 0; i < 24; ++i) {
            read.begin("file " + std::to_string(i) + (i == is_named ? " of EXD00000004" : ""));
            read.add(std::string(60'000, 'z'));
            read.add(i == holds ? "EXD000" : "EXE000");
            read.add("00004\n");
        }
        read.end();
        return read.found_in();
    };
    constexpr std::size_t kNone = 24;
    EXPECT_EQ(found(kNone, kNone), "");
    for (const std::size_t file : {0U, 16U, 17U, 18U, 23U})  // a block ends in the eighteenth
        EXPECT_EQ(found(file, kNone), "file " + std::to_string(file));
    EXPECT_EQ(found(20, 7), "file 7 of EXD00000004");
    EXPECT_EQ(found(7, 20), "file 7");
}

// The JSON that the program writes: numbers are hidden, and texts are looked at, whatever is escaped in them.
TEST(ReadBack, LooksAtTheTextsOfJsonAndNotAtItsNumbers) {
    using Written = JsonNumbers::Written;
    const Fixture redacted({
        {{Form::text, "12345"}, "84736"},
        {{Form::hex, "102030405060"}, "731bfeda2c54"},
    });
    const Redactor redactor(all_classes(), redacted.values, redacted.substitutes);
    constexpr struct {
        Written written;
        const char* text;
        bool has_value;
    } kCases[] = {
        {Written::json, R"({"line":12345,"lines":[10,20,30,40,50,60],"x":-12345.5})", false},
        {Written::json, R"({"line":12345,"text":"12345"})", true},
        {Written::json, R"({"a\\":12345,"b\"":12345})", false},
        {Written::json, R"(["a\" 12345"])", true},
        {Written::json, R"(["\\",12345,"\\\" 12345 "])", true},
        {Written::json, R"(["10,20,30,40,50,60"])", true},
        {Written::script, R"(qv.rows('{"line":[12345],"text":["it\'s","\\\\"],"n":12345}'))",
         false},
        {Written::script, R"(qv.rows('["a\\" 12345"]'))", true},
        {Written::script, R"(qv.rows('["it\'s 12345"]'))", true},
        {Written::script, R"(qv.rows('["\\\\",12345]'))", false},
    };
    for (const auto& [written, text, has_value] : kCases) {
        const std::string_view all = text;
        for (std::size_t cut = 0; cut <= all.size(); ++cut) {
            ReadBack read(redactor.search());
            read.begin("file", JsonNumbers(written));
            read.add(all.substr(0, cut));
            read.add(all.substr(cut));
            read.end();
            EXPECT_EQ(read.found_in(), has_value ? "file" : "") << text << " cut at " << cut;
        }
    }
}

TEST(Redactor, ReplacesPasswordsAsTheyAreEscaped) {
    const Fixture redacted({{{Form::text, "pa/s&w\"rd7"}, "qz/x&k\"ab2"}});
    EXPECT_EQ(redacted("pa/s&w\"rd7"), "qz/x&k\"ab2");
    EXPECT_EQ(redacted(R"("pa\/s&w\"rd7")"), R"("qz\/x&k\"ab2")");
    EXPECT_EQ(redacted(R"("pa/s&w\"rd7")"), R"("qz/x&k\"ab2")");
    EXPECT_EQ(redacted("pa/s&amp;w&quot;rd7"), "qz/x&amp;k&quot;ab2");
    EXPECT_EQ(redacted("pa%2Fs%26w%22rd7"), "qz%2Fx%26k%22ab2");
}

TEST(Redactor, LeavesShortAndCommonValuesButInTheirFields) {
    Values values;
    gather_from_text("user=bob\nuser=root\nhost name: web\n", values);
    Substitutes substitutes;
    substitutes.assign(values);
    const Redactor redactor(all_classes(), values, substitutes);
    const auto made = redactor.text("bob web root\nuser=bob\nuser=root\nhost name: web\n");
    EXPECT_TRUE(made.starts_with("bob web root\nuser="));
    EXPECT_EQ(made.find("=bob"), std::string::npos);
    EXPECT_EQ(made.find("=root"), std::string::npos);
    EXPECT_EQ(made.find(": web"), std::string::npos);
}

TEST(Redactor, ReplacesOnlyItsClasses) {
    Values values;
    const std::string text = "Serial Number: EXD00000004\nIP Address: 192.0.2.77\n";
    gather_from_text(text, values);
    Substitutes substitutes;
    substitutes.assign(values);
    const auto made = Redactor(classes_of("network"), values, substitutes).text(text);
    EXPECT_NE(made.find("EXD00000004"), std::string::npos);
    EXPECT_EQ(made.find("192.0.2.77"), std::string::npos);
}

// Files are read in pieces; a value may lie across any of their ends.
class Pieces : public test::Place {};

TEST_F(Pieces, AreRedactedAsOne) {
    std::string text;
    std::mt19937 random(7);
    const std::string serial = "EXD00000004", key = "Zm9vYmFyYmF6cXV4MTIzNDU2Nzg5MA";
    text += "serial number: " + serial + "\npassword: " + key + "\n";
    while (text.size() < (1300U << 10)) {
        text += std::string(random() % 90, '.');
        switch (random() % 4) {
            case 0: text += serial + "\n"; break;
            case 1: text += serial.substr(0, 5) + "\n  " + serial.substr(5) + "\n"; break;
            case 2: text += key.substr(0, 9) + "\n" + key.substr(9) + "\n"; break;
            default: text += "\n"; break;
        }
    }
    const auto from = dir / "from", to = dir / "to";
    std::ofstream(from, std::ios::binary) << text;
    Values values;
    gather_from_file(from, values);
    Substitutes substitutes;
    substitutes.assign(values);
    const Redactor redactor(all_classes(), values, substitutes);
    redact_file(from, to, redactor, Look::fields_too);
    const auto made = test::content(to);
    EXPECT_TRUE(made == redactor.text(text));
    ReadBack read(redactor.search());
    read.begin("to");
    for (std::size_t at = 0; at < made.size(); at += 70'001)
        read.add(std::string_view(made).substr(at, 70'001));
    read.end();
    EXPECT_EQ(read.found_in(), "");
    read.begin("from");
    for (std::size_t at = 0; at < text.size(); at += 70'001)
        read.add(std::string_view(text).substr(at, 70'001));
    read.end();
    EXPECT_EQ(read.found_in(), "from");
}

TEST_F(Pieces, WhatIsNoTextIsToldSo) {
    const auto judged = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return why_not_redacted(dir / name);
    };
    EXPECT_EQ(judged("a.txt", "text\n"), "");
    EXPECT_EQ(judged("b.txt", ""), "");
    EXPECT_EQ(judged("c.txt", "Latin caf\xe9\n"), "");
    EXPECT_EQ(judged("d.txt", std::string(1000, 'x') + '\0' + "one NUL\n"), "");
    EXPECT_EQ(judged("sos.tar.xz", "text\n"), "it is an archive, which is not redacted");
    EXPECT_EQ(judged("e.bin", std::string("ab\0\1\2\3", 6)), "it is no text, and not redacted");
    EXPECT_EQ(judged("f.txt", "\x1f\x8b\x08 gzip"), "it is no text, and not redacted");
    EXPECT_EQ(judged("g.txt", std::string("u\0t\0f\0", 6)), "it is no text, and not redacted");
}

// Whatever bytes there are: nothing is read beyond them, the length stays, and no value that is looked for.
TEST(Redactor, TakesAnyBytes) {
    std::mt19937 random(static_cast<unsigned>(test::first_random()));
    const std::string parts[] = {"serial number",
                                 ": ",
                                 "=",
                                 " - ",
                                 "EXD00000004",
                                 "00:25:90:ab:cd:ef",
                                 "10.20.30.40",
                                 "://",
                                 "@",
                                 "$6$",
                                 "user",
                                 "\n",
                                 "\r\n",
                                 " ",
                                 "\"",
                                 "password",
                                 "fe80::1:2",
                                 "-",
                                 ".",
                                 "0x5000c500a1b2c3d4",
                                 "-----BEGIN PRIVATE KEY-----\n",
                                 "-----END",
                                 "naa.",
                                 "\\x",
                                 "x",
                                 std::string(1, '\0'),
                                 "\xc3\xbc",
                                 "\xff",
                                 "5",
                                 ":",
                                 "ipmitool -U ",
                                 " -P "};
    for (long i = 0; i < test::repetitions("QV_REDACTIONS", 300, 20'000); ++i) {
        std::string text;
        for (unsigned k = 0; k < random() % 40; ++k) {
            const auto& part = parts[random() % std::size(parts)];
            text += part.substr(random() % 8 == 0 ? random() % part.size() : 0);
        }
        Values values;
        gather_from_text(text, values);
        Substitutes substitutes;
        substitutes.assign(values);
        const Redactor redactor(all_classes(), values, substitutes);
        const auto made = redactor.text(text);
        ASSERT_EQ(made.size(), text.size()) << text;
        ASSERT_EQ(std::count(made.begin(), made.end(), '\n'),
                  std::count(text.begin(), text.end(), '\n'));
    }
}

}  // namespace

}  // namespace qvhost::redact
