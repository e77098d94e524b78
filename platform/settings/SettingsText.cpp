/*
 * Turns a tree of settings keys into editable text and back. Reading goes line by line: a section
 * header selects the current key, and a value line is split, decoded and stored in it, while a
 * line that fails is counted and passed over. Writing walks the tree recursively and puts a key's
 * values before its sub-keys. The two directions depend on each other: whatever the reader splits
 * on or trims away must be escaped by the writer, or names and strings would come back changed.
 */
#include "platform/settings/SettingsText.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

const char hexDigits[] = "0123456789abcdef";

// Says where a text will stand, since each place has its own separators to escape.
enum class Field { Name, Value, KeyName };

bool needsEscape(unsigned char c, Field field) {
    // A line feed would end the line and a bare '%' would start an escape, so these are escaped in
    // every field.
    if (c < 0x20 || c == 0x7F || c == '%') return true;
    if (field == Field::Name) return c == '=';
    if (field == Field::KeyName) return c == '\\' || c == ']';
    return false;
}

void appendEscaped(std::string& out, std::string_view text, Field field) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The reader trims names and values, so a space at either end would be lost. As a value
        // name, " a=b" is written "%20a%3db"; inner spaces stay.
        bool edge = (i == 0 || i + 1 == text.size()) && c == ' ';
        // Only the first byte of a line makes it a header or a comment, and only a value name can
        // stand there.
        bool opener = i == 0 && field == Field::Name && (c == '[' || c == '#');
        if (needsEscape(c, field) || edge || opener) {
            out += '%';
            out += hexDigits[c >> 4];
            out += hexDigits[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" gives 'A', while "a%4" is refused.
        if (i + 2 >= text.size()) return false;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool parseDword(std::string_view text, SettingsValue& value) {
    int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first byte that is no digit, so the end is compared to refuse "12x".
    if (error != std::errc() || end != text.data() + text.size()) return false;
    // Signed and unsigned spellings are both taken: -4 and 4294967292 store the same four bytes.
    if (number < INT32_MIN || number > int64_t(UINT32_MAX)) return false;
    value = dwordValue(static_cast<uint32_t>(number));
    return true;
}

bool parseBinary(std::string_view text, SettingsValue& value) {
    // Two digits make one byte, so half the text length is the decoded size; it is checked before
    // anything is stored.
    if (text.size() % 2 != 0 || text.size() / 2 > maxValueBytes) return false;
    value.type = SettingsValueType::Binary;
    value.bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hexValue(text[i]);
        int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        value.bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

bool parseValue(std::string_view text, SettingsValue& value) {
    // Only the first colon separates, so "string:C:\x" keeps "C:\x" as its data.
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view type = text.substr(0, colon);
    std::string_view data = text.substr(colon + 1);
    if (type == "dword") return parseDword(data, value);
    if (type == "binary") return parseBinary(data, value);
    if (type != "string") return false;
    std::string decoded;
    // Equality is refused as well, because stringValue adds a terminating zero that counts towards
    // the limit.
    if (!unescape(data, decoded) || decoded.size() >= maxValueBytes) return false;
    value = stringValue(decoded);
    return true;
}

// "[A\B]" gives the key A\B below root, made when missing; null when the header is invalid.
SettingsKey* parseSection(std::string_view line, SettingsKey& root) {
    if (line.size() < 2 || line.back() != ']') return nullptr;
    // "[]" leaves an empty path, so no names are collected and the result is root itself.
    std::string_view path = line.substr(1, line.size() - 2);
    // All names are checked before any key is made: a broken header leaves no trace.
    std::vector<std::string> names;
    while (!path.empty()) {
        size_t slash = path.find('\\');
        std::string name;
        // The path is split before names are decoded, so an escaped backslash cannot act as a
        // separator; isValidKeyName refuses it. The depth test lets 64 names through and stops at
        // the next.
        if (!unescape(path.substr(0, slash), name) || !isValidKeyName(name) || names.size() >= maxKeyDepth)
            return nullptr;
        names.push_back(std::move(name));
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
        if (path.empty()) return nullptr; // a trailing separator names no key
    }
    SettingsKey* key = &root;
    for (const std::string& name : names) {
        // The map ignores ASCII case: a later "[devices]" opens the existing "Devices" and keeps
        // that spelling.
        std::unique_ptr<SettingsKey>& child = key->subKeys[name];
        if (!child) child = std::make_unique<SettingsKey>();
        key = child.get();
    }
    return key;
}

bool parseValueLine(std::string_view line, SettingsKey& key) {
    // The first '=' ends the name, so a value may hold more of them, as in "a = string:x=y".
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    std::string name;
    // Trimming comes before decoding, so spaces written as %20 survive.
    if (!unescape(trim(line.substr(0, equals)), name) || !isValidValueName(name)) return false;
    SettingsValue value;
    if (!parseValue(trim(line.substr(equals + 1)), value)) return false;
    // A repeated name, even in other case, replaces the earlier value.
    key.values[name] = std::move(value);
    return true;
}

void formatValue(std::string& out, const SettingsValue& value) {
    // A Dword without exactly four bytes, or a String without its final zero, falls through to the
    // binary form. Its bytes are kept, but it reads back as Binary.
    if (value.type == SettingsValueType::Dword && value.bytes.size() == 4) {
        uint32_t number = 0;
        // The least significant byte is stored first, so the loop runs from the last: FC FF FF FF
        // becomes 0xFFFFFFFC and is written as -4.
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value.bytes[i]);
        out += "dword:";
        out += std::to_string(static_cast<int32_t>(number));
        return;
    }
    if (value.type == SettingsValueType::String && !value.bytes.empty() && value.bytes.back() == '\0') {
        out += "string:";
        appendEscaped(out, std::string_view(value.bytes).substr(0, value.bytes.size() - 1), Field::Value);
        return;
    }
    out += "binary:";
    for (unsigned char c : value.bytes) {
        out += hexDigits[c >> 4];
        out += hexDigits[c & 0xF];
    }
}

// header is the full path, already escaped. It is empty for the root, whose values therefore stand
// before any section, where the parser starts too. A key without values still gets its header, so
// it survives a round trip.
void formatKey(std::string& out, const SettingsKey& key, const std::string& header) {
    if (!header.empty()) out += "[" + header + "]\n";
    for (const auto& [name, value] : key.values) {
        appendEscaped(out, name, Field::Name);
        out += " = ";
        formatValue(out, value);
        out += '\n';
    }
    for (const auto& [name, child] : key.subKeys) {
        std::string path = header;
        if (!path.empty()) path += '\\';
        appendEscaped(path, name, Field::KeyName);
        formatKey(out, *child, path);
    }
}

} // namespace

size_t parseSettingsText(std::string_view text, SettingsKey& root) {
    root.values.clear();
    root.subKeys.clear();
    SettingsKey* current = &root;
    size_t skipped = 0;
    // A byte-order mark that an editor put in front belongs to no line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // trim removes only spaces and tabs, so the carriage return of a CRLF ending has to go
        // first.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            SettingsKey* key = parseSection(line, root);
            // Values under a broken header must not land in the key before it.
            if (!key) {
                ++skipped;
                current = nullptr;
                continue;
            }
            current = key;
            continue;
        }
        // After a broken header current is null, and value lines count as skipped until a valid
        // header comes.
        if (!current || !parseValueLine(line, *current)) ++skipped;
    }
    return skipped;
}

std::string formatSettingsText(const SettingsKey& root) {
    std::string out = "# SelvaneCX settings, one value a line; edit only while the program is not running.\n";
    formatKey(out, root, "");
    return out;
}

} // namespace platform
