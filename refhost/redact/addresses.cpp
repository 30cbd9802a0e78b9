#include "redact/addresses.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "redact/common.h"
#include "redact/labels.h"
#include "redact/letters.h"
#include "text/case.h"

namespace qvhost::redact {

namespace {

// clang-format off
constexpr auto kTopLevel = std::to_array<std::string_view>({
    "com", "net", "org", "edu", "gov", "mil", "int", "info", "biz", "io", "cloud", "tech", "dev", "app", "eu", "de",
    "at", "ch", "uk", "fr", "nl", "be", "it", "es", "pt", "pl", "cz", "se", "no", "dk", "fi", "ru", "ua", "cn", "jp",
    "kr", "in", "au", "nz", "ca", "us", "br", "mx", "za", "ie", "hu", "ro", "gr", "tr", "il", "sg", "hk", "tw",
    "local", "lan", "internal", "intern", "intra", "intranet", "corp", "home", "private", "localdomain", "test",
    "example", "invalid", "arpa", "site", "prod", "dc", "mgmt",
});
// Of names with two labels alone: nobody registers these, so nothing else ends like this.
constexpr auto kPrivateTopLevel = std::to_array<std::string_view>({
    "local", "lan", "internal", "intern", "intra", "intranet", "corp", "localdomain", "example", "invalid",
});
constexpr auto kVersionWords = std::to_array<std::string_view>({
    "version", "ver", "vers", "firmware", "fw", "rev", "revision", "release", "driver", "build", "bios", "package",
    "pkg", "fwrev", "fwver", "ver.", "boot", "kernel", "uefi", "api", "cli", "mib", "oid", "svn", "nvdata", "psoc",
    "microcode", "rel", "v", "level", "update", "upgrade", "fcode", "seeprom",
});
// clang-format on

bool is_colon_part(char c) { return is_hex(c) || c == ':'; }
bool is_dash_part(char c) { return is_hex(c) || c == '-'; }
bool is_number_part(char c) { return is_digit(c) || c == '.'; }
bool is_host_part(char c) { return is_alnum(c) || c == '.' || c == '-' || c == '_' || is_wide(c); }
bool is_local_part(char c) { return is_host_part(c) || c == '+' || c == '%'; }
bool is_hash_part(char c) {
    return is_alnum(c) || std::string_view("./$,=+_-").find(c) != std::string_view::npos;
}

std::vector<std::string_view> split(std::string_view text, char divider) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto end = text.find(divider);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

bool all_have(const std::vector<std::string_view>& parts, std::size_t size) {
    return std::all_of(parts.begin(), parts.end(), [&](auto part) {
        return part.size() == size && std::all_of(part.begin(), part.end(), is_hex);
    });
}

bool has_letter(std::string_view text) { return std::any_of(text.begin(), text.end(), is_letter); }
bool has_digit(std::string_view text) { return std::any_of(text.begin(), text.end(), is_digit); }

std::size_t characters_of(std::string_view text) {
    std::array<bool, 256> seen{};
    std::size_t count = 0;
    for (const char c : text) {
        auto& one = seen[static_cast<unsigned char>(lower(c))];
        if (!one) ++count;
        one = true;
    }
    return count;
}

// "14:00:01", of which there are many.
bool is_short_time(std::string_view token) {
    constexpr std::size_t kTime = 8;
    return token.size() == kTime && token[2] == ':' && token[5] == ':' &&
           token.find(':', 6) == std::string_view::npos;
}

// "fe80::1", "2001:db8::8a2e:370:7334"; but no "a::b" and no "12:34:56".
bool is_ipv6(std::string_view text) {
    if (!canonical(Form::ipv6, text)) return false;
    const auto groups = split(text, ':');
    const auto filled =
        std::count_if(groups.begin(), groups.end(), [](auto one) { return !one.empty(); });
    const auto longest = std::max_element(groups.begin(), groups.end(), [](auto a, auto b) {
                             return a.size() < b.size();
                         })->size();
    constexpr std::size_t kLongGroup = 3;
    if (text.find("::") == std::string_view::npos) return longest >= kLongGroup;
    return filled >= 2 && has_digit(text) && longest >= kLongGroup;
}

}  // namespace

bool is_mac(std::string_view text) {
    for (const char divider : {':', '-'}) {
        const auto parts = split(text, divider);
        if (parts.size() == 6 && all_have(parts, 2)) return true;
    }
    const auto parts = split(text, '.');
    return parts.size() == 3 && all_have(parts, 4);
}

bool looks_like_domain(std::string_view text, std::size_t labels) {
    if (text.empty() || !is_alnum(text.back())) return false;
    const auto parts = split(text, '.');
    if (parts.size() < labels || is_public_host(lowered(text))) return false;
    if (std::any_of(parts.begin(), parts.end(), [](auto part) { return part.empty(); }))
        return false;
    return is_one_of(kTopLevel, lowered(parts.back())) && has_letter(parts[parts.size() - 2]);
}

void AddressFinder::take(std::size_t at, std::size_t end, Class which, Form form) const {
    take_({at, end - at, which, form, false});
}

AddressFinder::Token AddressFinder::token_around(std::size_t at, bool (*is_part)(char)) const {
    constexpr std::size_t kLongest = 4096;
    Token token{at, at};
    while (token.at > 0 && at - token.at < kLongest && is_part(text_[token.at - 1])) --token.at;
    while (token.end < text_.size() && token.end - at < kLongest && is_part(text_[token.end]))
        ++token.end;
    return token;
}

void AddressFinder::look_at(std::size_t at) {
    if (at < done_) return;
    switch (text_[at]) {
        case ':': return look_at_colon(at);
        case '.': return look_at_dot(at);
        case '-': return look_at_dash(at);
        case '@': return look_at_sign(at);
        case '$': return look_at_hash(at);
        default: return look_at_number(at);
    }
}

// Groups of hexadecimal digits.
bool AddressFinder::take_colons(std::size_t at, std::size_t end) const {
    if (is_short_time(text_.substr(at, end - at))) return false;
    constexpr std::size_t kMac = 6, kWwn = 8, kInfiniband = 20;
    const auto token = text_.substr(at, end - at);
    const auto groups = split(token, ':');
    if (all_have(groups, 2)) {
        if (groups.size() == kMac || groups.size() == kInfiniband)
            take(at, end, Class::network, Form::hex);
        else if (groups.size() == kWwn)
            take(at, end, Class::serials, Form::hex);
        return groups.size() >= kMac;
    }
    // An array's: "3aaa0122:29827cfa:5331ad66:ca767371"; a WWN's: "5000c500:a1b2c3d4".
    if (all_have(groups, 8) && (groups.size() == 4 || (groups.size() == 2 && token[0] == '5'))) {
        take(at, end, Class::serials, Form::hex);
        return true;
    }
    if (!is_ipv6(token)) return false;
    take(at, end, Class::network, Form::ipv6);
    return true;
}

void AddressFinder::look_at_colon(std::size_t at) {
    if (text_.substr(at, 3) == "://") return look_at_url(at);
    auto [begin, end] = token_around(at, is_colon_part);
    constexpr std::size_t kShortest = 6;
    if (end - begin < kShortest) return;
    done_ = end;
    // "eth0:00:25:..." and "... :" are no part of it.
    if (begin > 0 && (is_alnum(text_[begin - 1]) || text_[begin - 1] == '_')) {
        while (begin < end && text_[begin] != ':') ++begin;
        if (begin < end) ++begin;
    }
    if (is_alnum(at_or_end(text_, end))) {
        while (end > begin && text_[end - 1] != ':') --end;
        if (end > begin) --end;
    }
    if (end - begin < kShortest) return;
    while (end > begin && text_[end - 1] == ':' && (end - begin < 2 || text_[end - 2] != ':'))
        --end;
    if (take_colons(begin, end)) return;
    // "12:00:25:90:ab:cd:ef": what stands before it is something else.
    for (int skipped = 0; skipped < 2; ++skipped) {
        const auto next = text_.substr(begin, end - begin).find(':');
        if (next == std::string_view::npos) return;
        begin += next + 1;
        if (is_mac(text_.substr(begin, end - begin))) {
            take_colons(begin, end);
            return;
        }
    }
}

// "https://user:password@host:443/path"
void AddressFinder::look_at_url(std::size_t at) {
    if (at == 0 || !is_alnum(text_[at - 1])) return;
    const auto begin = at + 3;
    auto end = begin;
    while (end < text_.size() && static_cast<unsigned char>(text_[end]) > ' ' &&
           std::string_view("/?#\"'<>()`|").find(text_[end]) == std::string_view::npos)
        ++end;
    auto host = begin;
    const auto authority = text_.substr(begin, end - begin);
    if (const auto sign = authority.rfind('@'); sign != std::string_view::npos) {
        const auto colon = authority.substr(0, sign).find(':');
        const auto user_end = begin + std::min(colon, sign);
        take_({begin, user_end - begin, Class::users, Form::text, true});
        if (colon != std::string_view::npos)
            take_({begin + colon + 1, sign - colon - 1, Class::secrets, Form::text, true});
        host = begin + sign + 1;
        done_ = host;
    }
    if (at_or_end(text_, host) == '[') return;  // an IPv6 address, which is found as one
    auto stop = host;
    while (stop < end && is_host_part(text_[stop])) ++stop;
    while (stop > host && !is_alnum(text_[stop - 1])) --stop;
    take_host(host, stop);
    // "smb://host/share", "nfs://user@host" and "https://[...]" alike: the rest is text again.
    done_ = std::max(done_, stop);
}

void AddressFinder::take_host(std::size_t at, std::size_t end) const {
    const auto host = text_.substr(at, end - at);
    if (host.empty()) return;
    if (canonical(Form::ipv4, host)) return take(at, end, Class::network, Form::ipv4);
    if (has_letter(host) && !is_public_host(lowered(host)))
        take(at, end, Class::network, Form::host);
}

// Whether what stands before the number says that it is a version: "Firmware Version: 1.2.3.4", "fw 1.2.3.4",
// "foo-1.2.3.4", "v1.2.3.4", or behind it "1.2.3.4-5".
bool AddressFinder::is_version(std::size_t at, std::size_t end) const {
    const char before = at > 0 ? text_[at - 1] : '\n';
    const char behind = at_or_end(text_, end);
    if (is_letter(before) || is_letter(behind) || behind == '_' || behind == '~' || behind == '+')
        return true;
    if ((before == '-' || before == '_') && behind == '-') return true;
    if (behind == '-' && is_alnum(at_or_end(text_, end + 1)) && !is_digit(before) &&
        before != '[') {
        // A range "192.168.1.1-192.168.1.9" is none.
        const auto other = token_around(end + 1, is_number_part);
        if (!canonical(Form::ipv4, text_.substr(other.at, other.end - other.at))) return true;
    }
    if (behind == ' ') {
        const auto word = token_around(end + 1, is_letter);
        if (is_one_of(kVersionWords, lowered(text_.substr(word.at, word.end - word.at))))
            return true;
    }
    // The words of the label, or the two before it.
    constexpr std::size_t kFar = 48;
    std::size_t begin = at;
    while (begin > 0 && at - begin < kFar &&
           std::string_view("\n,;{}[]()|").find(text_[begin - 1]) == std::string_view::npos)
        --begin;
    const auto words = text_.substr(begin, at - begin);
    int checked = 0;
    for (std::size_t last = words.size(); last > 0 && checked < 3;) {
        while (last > 0 && !is_letter(words[last - 1])) --last;
        auto first = last;
        while (first > 0 && is_letter(words[first - 1])) --first;
        if (first == last) break;
        const auto word = lowered(words.substr(first, last - first));
        for (const std::string_view ending : {"version", "firmware", "release", "revision"}) {
            if (word.size() >= ending.size() && word.ends_with(ending)) return true;
        }
        if (is_one_of(kVersionWords, word)) return true;
        if (word == "address" || word == "ip" || word == "host" || word == "server" ||
            word == "from" || word == "to" || word == "gateway" || word == "inet" ||
            word == "via" || word == "src")
            return false;
        last = first;
        ++checked;
    }
    return false;
}

void AddressFinder::look_at_dot(std::size_t at) {
    if (at == 0) return;
    const char before = text_[at - 1];
    if (is_digit(before) && is_digit(at_or_end(text_, at + 1))) {
        auto [begin, end] = token_around(at, is_number_part);
        while (end > begin && text_[end - 1] == '.') --end;
        const auto token = text_.substr(begin, end - begin);
        if (canonical(Form::ipv4, token)) {
            done_ = std::max(done_, end);
            if (!is_version(begin, end)) take(begin, end, Class::network, Form::ipv4);
            return;
        }
    }
    if (!is_alnum(before) || !is_alnum(at_or_end(text_, at + 1))) return;
    if (at >= 3 && (text_.substr(at - 3, 3) == "naa" || text_.substr(at - 3, 3) == "eui"))
        return look_at_number(at + 1);
    auto [begin, end] = token_around(at, is_host_part);
    while (end > begin && !is_alnum(text_[end - 1])) --end;
    while (begin < end && !is_alnum(text_[begin])) ++begin;
    const auto token = text_.substr(begin, end - begin);
    constexpr std::size_t kCisco = 14;
    if (token.size() == kCisco && is_mac(token) && has_letter(token) && has_digit(token)) {
        done_ = std::max(done_, end);
        return take(begin, end, Class::network, Form::hex);
    }
    if (end <= at) return;
    const auto last = token.substr(token.rfind('.') + 1);
    const bool is_path = begin > 0 && (text_[begin - 1] == '/' || text_[begin - 1] == '\\');
    if (looks_like_domain(token, 3) ||
        (is_one_of(kPrivateTopLevel, lowered(last)) && looks_like_domain(token, 2))) {
        if (!is_path) take(begin, end, Class::network, Form::host);
    }
    // A MAC address or a UUID in a file's name is still to be seen.
    if (token.find('-') == std::string_view::npos) done_ = std::max(done_, end);
}

void AddressFinder::look_at_dash(std::size_t at) {
    if (at == 0 || !is_hex(text_[at - 1]) || !is_hex(at_or_end(text_, at + 1))) return;
    auto [begin, end] = token_around(at, is_dash_part);
    done_ = std::max(done_, end);
    const auto token = text_.substr(begin, end - begin);
    constexpr std::size_t kUuid = 36, kMac = 17;
    // "system-4c4c4544-...", "face-00-25-..." and the like: the end or the beginning of the token.
    const auto is_uuid = [](std::string_view text) {
        return text.size() == kUuid && text[8] == '-' && text[13] == '-' && text[18] == '-' &&
               text[23] == '-' && std::count(text.begin(), text.end(), '-') == 4;
    };
    for (std::size_t i = 0; i + kUuid <= token.size(); ++i) {
        if (!is_uuid(token.substr(i, kUuid))) continue;
        return take(begin + i, begin + i + kUuid, Class::serials, Form::hex);
    }
    for (std::size_t i = 0; i + kMac <= token.size(); ++i) {
        const auto mac = token.substr(i, kMac);
        const char before = i > 0 ? token[i - 1] : (begin > 0 ? text_[begin - 1] : '\n');
        const char behind = at_or_end(text_, begin + i + kMac);
        if (is_mac(mac) && has_letter(mac) && !is_alnum(before) && !is_alnum(behind) &&
            behind != '-')
            return take(begin + i, begin + i + kMac, Class::network, Form::hex);
    }
}

// "name@host.example.org"
void AddressFinder::look_at_sign(std::size_t at) {
    auto begin = at;
    while (begin > 0 && is_local_part(text_[begin - 1])) --begin;
    while (begin < at && !is_alnum(text_[begin]) && !is_wide(text_[begin])) ++begin;
    auto end = at + 1;
    while (end < text_.size() && is_host_part(text_[end])) ++end;
    while (end > at + 1 && !is_alnum(text_[end - 1])) --end;
    const auto local = text_.substr(begin, at - begin), host = text_.substr(at + 1, end - at - 1);
    if (local.empty() || !has_letter(local)) return;
    const bool is_address = canonical(Form::ipv4, host).has_value();
    if (!is_address && !looks_like_domain(host, 2)) return;
    take_({begin, at - begin, Class::users, Form::text, false});
    if (!is_address) take(at + 1, end, Class::network, Form::host);
}

// "0x5000c500a1b2c3d4", "naa.5000c500a1b2c3d4", "scsi-35000c500a1b2c3d4"
void AddressFinder::look_at_number(std::size_t at) {
    constexpr std::size_t kWwn = 16, kLongWwn = 32, kFewest = 4;
    std::size_t begin = at;
    bool has_prefix = false;
    if (lower(text_[at]) == 'x') {
        if (at == 0 || text_[at - 1] != '0') return;
        has_prefix = true;
        ++begin;
    } else if (at > 0 && text_[at - 1] == '.') {
        has_prefix =
            at >= 4 && (text_.substr(at - 4, 4) == "naa." || text_.substr(at - 4, 4) == "eui.");
    } else {
        const char before = at > 0 ? text_[at - 1] : '\n';
        const bool is_scsi_id = before == '3' && (at < 2 || !is_alnum(text_[at - 2]));
        if (is_alnum(before) && !is_scsi_id) return;
    }
    if (!has_prefix && at_or_end(text_, begin + 1) != '0' && at_or_end(text_, begin + 1) != '5' &&
        at_or_end(text_, begin + 1) != '8')
        return;
    auto end = begin;
    while (end < text_.size() && end - begin <= kLongWwn && is_hex(text_[end])) ++end;
    const auto digits = text_.substr(begin, end - begin);
    if ((digits.size() != kWwn && !(digits.size() == kLongWwn && digits[0] == '6')) ||
        is_alnum(at_or_end(text_, end)))
        return;
    const bool is_named = has_prefix && lower(text_[begin - 1]) != 'x';
    if ((!is_named && digits[0] != '5' && digits[0] != '6') || characters_of(digits) < kFewest ||
        !has_letter(digits))
        return;
    take(begin, end, Class::serials, Form::hex);
    done_ = std::max(done_, end);
}

// "$6$salt$hash"
void AddressFinder::look_at_hash(std::size_t at) {
    constexpr std::string_view kKinds[] = {"$1$",     "$2a$",    "$2b$",     "$2y$", "$5$",
                                           "$6$",     "$7$",     "$y$",      "$gy$", "$apr1$",
                                           "$argon2", "$pbkdf2", "$scrypt$", "$md5", "$sha1$"};
    constexpr std::size_t kShortest = 20;
    const auto rest = text_.substr(at, kShortest);
    if (std::none_of(std::begin(kKinds), std::end(kKinds),
                     [&](auto one) { return rest.starts_with(one); }))
        return;
    auto end = at;
    while (end < text_.size() && is_hash_part(text_[end])) ++end;
    if (end - at < kShortest) return;
    take(at, end, Class::secrets, Form::text);
    done_ = std::max(done_, end);
}

}  // namespace qvhost::redact
