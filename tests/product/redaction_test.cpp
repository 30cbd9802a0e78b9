// "qvhost bundle --redact": a report that is handed on without its secrets, and still is one.
#include <SQLiteCpp/SQLiteCpp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "expressions.h"
#include "program.h"
#include "report.h"

namespace test {

namespace {

namespace fs = std::filesystem;

std::string lower_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class Redaction : public ProductTest {
protected:
    void collect_sample(const std::string& name, const fs::path& place) {
        const auto outcome =
            run({"replay", fs::path(QV_SAMPLES) / name, "--log-dir", place, "--quiet"});
        ASSERT_EQ(outcome.exit, 0) << outcome.err;
    }

    static void append(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::app) << text;
    }

    fs::path redacted(const fs::path& log, const std::string& name, std::vector<std::string> more) {
        const auto file = dir() / (name + ".tar.zst");
        std::vector<std::string> arguments{"bundle", log, "--output", file, "--redact"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const auto made = run(arguments);
        EXPECT_EQ(made.exit, 0) << made.err;
        said_ = made.out;
        const auto place = dir() / name;
        const auto opened = run({"open", file, "--output", place});
        EXPECT_EQ(opened.exit, 0) << opened.err;
        return place;
    }

    // All that is in a directory, and the names.
    static std::map<std::string, std::string> files_of(const fs::path& directory) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(directory)) {
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), directory)] = read_file(entry.path());
        }
        return files;
    }

    // The text with the values of the map replaced, as a reader would by hand.
    std::string by_map(std::string text, const fs::path& map) const {
        const auto json = nlohmann::json::parse(read_file(map));
        for (const auto& one : json.at("values")) {
            auto from = one.at("value").get<std::string>(),
                 to = one.at("replacement").get<std::string>();
            if (one.at("form") == "hex") continue;
            if (from.size() < 5) continue;
            for (int raised = 0; raised < 2; ++raised) {
                const auto is_part = [&](std::size_t at) {
                    return at < text.size() &&
                           std::isalnum(static_cast<unsigned char>(text[at])) != 0;
                };
                for (auto at = text.find(from); at != std::string::npos;
                     at = text.find(from, at + to.size())) {
                    const bool is_word =
                        (at == 0 || !is_part(at - 1)) && !is_part(at + from.size());
                    if (is_word) text.replace(at, from.size(), to);
                }
                std::transform(from.begin(), from.end(), from.begin(), ::toupper);
                std::transform(to.begin(), to.end(), to.begin(), ::toupper);
            }
        }
        return text;
    }

    std::string said_;
};

TEST_F(Redaction, LeavesNoSecretAnywhere) {
    collect_sample("x86_64-kn100-adaptec", log_dir());
    collect_sample("x86_64-kn100-adaptec", log_dir());  // the first moves to runs/
    append(
        log_dir() / "qvhost.log",
        "2026-11-22T14:00:01.000Z 3 x/y:1 [repo] ipmitool -H 10.20.30.140 -U opsuser7 -P s3cr3tPW lan\n");
    append(
        log_dir() / "console.txt",
        "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n-----END PRIVATE KEY-----\n");
    append(log_dir() / "laninfo.txt",
           "Host Name - bmc77x.corp.example.org\nMAC 02:00:00:00:10:64 020000001064 ZW1wdHk\n");
    append(log_dir() / "dmesg.log",
           "web: 10.20.\n30.140 EXD000\n00004 4558443030303030303034 RVhEMDAwMDAwMDQ=\n");
    append(log_dir() / "report" / "lan-10.20.30.140.txt", "x\n");
    append(log_dir() / "report" / "support.tar.xz", "EXD00000004");
    append(log_dir() / "report" / "dump.bin", std::string("EXD00000004\0\1\2", 14));
    fs::create_symlink("EXD00000004", log_dir() / "report" / "EXD00000004.link");
    {
        SQLite::Database db(store_in(log_dir()), SQLite::OPEN_READWRITE);
        db.exec(
            "UPDATE qv_command SET stderr = 'login failed for user opsuser7 on 10.20.30.140', "
            "command = command || ' --password=s3cr3tPW' WHERE position = 1");
        db.exec("INSERT INTO qv_meta VALUES('host', 'web77x.corp.example.org')");
    }
    const auto map = dir() / "map";
    const auto place = redacted(log_dir(), "sent", {"all", "--map", map});
    struct stat info {};
    ASSERT_EQ(::stat(map.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    for (const auto* const part :
         {"\nreplaced: serials,network,users,secrets\n",
          "report/support.tar.xz, 11 B: it is an archive", "report/dump.bin, 14 B: it is no text",
          "left out: runs, 0 B: it is of an earlier run\n"})
        EXPECT_NE(said_.find(part), std::string::npos) << part << " of\n" << said_;
    const std::string secrets[] = {"10.20.30.140",  "10.20.\n30.140",    "opsuser7",
                                   "s3cr3tpw",      "miievqibad",        "bmc77x",
                                   "web77x",        "corp.example",      "exd00000004",
                                   "exd000\n00004", "02:00:00:00:10:64", "020000001064",
                                   "455844303030",  "rvhemdawm",         "192.0.2.100",
                                   "chex0000100a",  "ex0000100a"};
    const auto files = files_of(place);
    EXPECT_GT(files.size(), 60u);
    for (const auto& [name, text] : files) {
        if (name.starts_with("report/assets/")) continue;
        const auto all = lower_case(name + "\n" + text);
        for (const auto& secret : secrets)
            EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in " << name;
    }
    // It is a report as before.
    EXPECT_EQ(run({"check", place}).exit, run({"check", log_dir()}).exit);
    EXPECT_NE(read_file(place / "report" / "manifest.json")
                  .find("\"redacted\": \"serials,network,users,secrets\""),
              std::string::npos);
    const auto verified = run({"verify", dir() / "sent.tar.zst"});
    EXPECT_NE(verified.out.find("\nreplaced: serials,network,users,secrets\n"), std::string::npos);
    // The same report and map, the same bytes; another map, others.
    const auto again = redacted(log_dir(), "again", {"all", "--map", map});
    EXPECT_TRUE(read_file(dir() / "again.tar.zst") == read_file(dir() / "sent.tar.zst"));
    redacted(log_dir(), "other", {"all"});
    EXPECT_FALSE(read_file(dir() / "other.tar.zst") == read_file(dir() / "sent.tar.zst"));
}

TEST_F(Redaction, ParsersAndComparisonsSayWhatTheyHadSaid) {
    write_file(dir() / "rules", "");
    const auto map = dir() / "map";
    for (const std::string sample :
         {"x86_64-kp420-two-megaraid", "x86_64-kp320-nvme", "x86_64-converged"}) {
        SCOPED_TRACE(sample);
        const auto monday = dir() / (sample + "-monday"), friday = dir() / (sample + "-friday");
        collect_sample(sample, monday);
        fs::copy(monday, friday, fs::copy_options::recursive);
        {
            SQLite::Database db(store_in(friday), SQLite::OPEN_READWRITE);
            db.exec("UPDATE drives SET media_errors = 218, firmware = '9.9' WHERE rowid = 1");
            db.exec("UPDATE drives SET serial = 'EXNEW0001234' WHERE rowid = 2");
        }
        const auto sent_monday = redacted(monday, "m", {"all", "--map", map});
        const auto sent_friday = redacted(friday, "f", {"all", "--map", map});
        const auto told = run({"diff", monday, friday}),
                   sent = run({"diff", sent_monday, sent_friday});
        EXPECT_EQ(sent.exit, told.exit);
        const auto without_names = [](const std::string& text) {
            return replaced(text, "\\([^()]*/(?:m|f|[^()/]*day)\\)", "()");
        };
        EXPECT_EQ(without_names(sent.out), without_names(by_map(told.out, map)));
        // What its captures say is read from them again.
        const auto judged = [&](const fs::path& place) {
            return replaced(run({"check", place, "--rules", dir() / "rules"}).out, "age=[0-9]+s",
                            "age");
        };
        EXPECT_EQ(judged(sent_monday), by_map(judged(monday), map));
        for (const auto* const name : {"m", "f"}) {
            fs::remove_all(dir() / name);
            fs::remove(dir() / (std::string(name) + ".tar.zst"));
        }
    }
}

// The host goes by a word of the program's own, which is not replaced.
TEST_F(Redaction, AValueThatIsLeftLeavesNoBundle) {
    collect_sample("x86_64-virtual-machine", log_dir());
    append(log_dir() / "dmesg.log", "Nov 22 14:00:01 sha256 kernel: it is up\n");
    const auto before = files_of(log_dir());
    for (const std::string name : {"b.tar.zst", "b.zip"}) {
        const auto made = run({"bundle", log_dir(), "--output", dir() / name, "--redact", "all",
                               "--map", dir() / "map"});
        EXPECT_EQ(made.exit, 1);
        EXPECT_EQ(made.out, "");
        EXPECT_TRUE(
            has_match(made.err, name + ": there is no bundle: in \"qvhost[^\"/]*/manifest\\.json\" "
                                       "of it stood a value"))
            << made.err;
        // No bundle, no map, nothing half done.
        EXPECT_EQ(files_of(log_dir()), before);
        EXPECT_FALSE(fs::exists(dir() / "map"));
        for (const auto& entry : fs::directory_iterator(dir()))
            EXPECT_EQ(entry.path().filename().string().find("b."), std::string::npos)
                << entry.path();
    }
}

// Values of few digits are spelled by lists of numbers, by lines, times and sizes: none of those is one.
TEST_F(Redaction, NumbersOfTheReportAreNoValues) {
    collect_sample("x86_64-kp220-megaraid", log_dir());
    const auto finished = test::meta(store_in(log_dir()), "finished");
    ASSERT_GE(finished.size(), 10u);
    const auto day = finished.substr(0, 4) + finished.substr(5, 2) + finished.substr(8, 2);
    append(
        log_dir() / "dmesg.log",
        "eth0: MAC 02:00:00:02:20:01\neth1: MAC 10:20:30:40:50:60\neth2: MAC 01:02:03:04:05:06\n"
        "eth3: MAC 11:12:13:14:15:16\nSerial Number: 12345\nSerial Number: 10002\n"
        "Serial Number: 1234567890123\nAsset Tag: " +
            day +
            "\nAsset Tag: 20000\n"
            "WWN = 5000000000000001\nUUID: 00000000-0000-0000-0000-000000000012\n"
            "UUID: 10111213-1415-1617-1819-202122232425\nIP Address: 1.2.3.4\nIP Address: 10.0.0.1\n"
            "IP Address: 16.17.18.19\npassword: 1111112\npassword: 00000001\nuser: abcde\n"
            "password: aaaaab\ntoken: 0102030405\n");
    const auto place = redacted(log_dir(), "sent", {"all"});
    for (const auto& [name, text] : files_of(place)) {
        for (const auto* const value : {"02:00:00:02:20:01", "10:20:30:40:50:60", "\"12345\""})
            EXPECT_EQ(text.find(value), std::string::npos) << value << " in " << name;
    }
    // The numbers are what they were.
    const auto numbers = [](const fs::path& log) {
        SQLite::Database db(store_in(log), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT group_concat(line) FROM events").getString();
    };
    EXPECT_EQ(numbers(place), numbers(log_dir()));
}

TEST_F(Redaction, OnlyItsClasses) {
    collect_sample("x86_64-kn100-adaptec", log_dir());
    const auto place = redacted(log_dir(), "warranty", {"network,users,secrets"});
    EXPECT_NE(read_file(place / "host_arcconf_1.txt").find("EXD00000004"), std::string::npos);
    EXPECT_EQ(read_file(place / "laninfo.txt").find("192.0.2.100"), std::string::npos);
}

TEST_F(Redaction, IsReviewedFirst) {
    collect_sample("x86_64-kn100-adaptec", log_dir());
    const auto before = files_of(dir());
    const auto reviewed = run({"bundle", log_dir(), "--redact", "serials,network", "--review"});
    EXPECT_EQ(reviewed.exit, 0) << reviewed.err;
    EXPECT_TRUE(has_match(
        reviewed.out,
        "serials \\(serial numbers, UUIDs, asset tags, WWNs\\): [0-9]+ values, seen [0-9]+ times\n  "))
        << reviewed.out;
    EXPECT_NE(reviewed.out.find("192.0.2.100 -> "), std::string::npos) << reviewed.out;
    EXPECT_EQ(reviewed.out.find("users"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir() / "map"));
}

TEST_F(Redaction, RefusesWhatDoesNotGoTogether) {
    collect_sample("x86_64-kn100-adaptec", log_dir());
    const auto refusal = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments{"bundle", log_dir()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const auto outcome = run(arguments);
        EXPECT_NE(outcome.exit, 0);
        return outcome.err;
    };
    const auto file = (dir() / "b.zip").string();
    const struct {
        std::vector<std::string> arguments;
        const char* said;
    } kCases[] = {
        {{"--output", file, "--redact", "serial"}, "--redact: serial is none of serials"},
        {{"--output", file, "--map", dir() / "m"}, "--map and --review belong to --redact"},
        {{"--review"}, "--map and --review belong to --redact"},
        {{"--redact", "all", "--review", "--output", file}, "--review makes no bundle"},
        {{"--redact", "all"}, "--output is required"},
        {{"--output", file, "--redact", "all", "--map", file}, "--map and --output are two files"},
        {{"--output", file, "--redact", "all", "--map", log_dir() / "m"},
         "a map does not belong into the report"},
    };
    for (const auto& [arguments, said] : kCases) {
        const auto told = refusal(arguments);
        EXPECT_NE(told.find(said), std::string::npos) << told;
    }
    EXPECT_FALSE(fs::exists(file));
    write_file(dir() / "m", "{}");
    ASSERT_EQ(::chmod((dir() / "m").c_str(), 0600), 0);
    EXPECT_NE(refusal({"--output", file, "--redact", "all", "--map", dir() / "m"})
                  .find("it is no map of a redaction"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace

}  // namespace test
