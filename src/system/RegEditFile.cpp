#include "RegEditFile.h"

#include "RegText.h"
#include "RootNames.h"
#include "Trim.h"

#include <cctype>
#include <cstdio>

namespace sw {

namespace {

// SerializeHive writes this one; ParseRegText takes either, matched in full and with its case.
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";
// Key path names kept by one parse, over all entries.
constexpr std::size_t kMaxPathParts = std::size_t(1) << 20;

// Blanks of a registry-editor line: tabs too, and the carriage return of a
// CRLF line break at its end.
std::string_view TrimLine(std::string_view s) { return TrimBlanks(s, " \t", " \t\r"); }

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    // toupper is undefined for a negative char, hence the casts.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) !=
            std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Expects s[i] to be the opening quote. On success i stands just past the closing one, so the
// caller can check what follows. A backslash makes the next character literal, whatever it is:
// there are no escapes for line breaks or tabs. An unclosed string gives nullopt, and i may have
// moved by then.
std::optional<std::string> ParseQuoted(std::string_view s, std::size_t& i)
{
    if (i >= s.size() || s[i] != '"')
        return std::nullopt;
    std::string out;
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            out += s[++i];
        } else if (s[i] == '"') {
            ++i;
            return out;
        } else {
            out += s[i];
        }
    }
    return std::nullopt;
}

// The reverse of ParseQuoted: just backslash and quote are escaped, so a\b comes out as "a\\b".
std::string Quote(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// maxDigits must not exceed 8, or the shift would push the first digits out of the 32 bits. Signs
// and inner blanks fail as non-digits.
std::optional<std::uint32_t> ParseHexNumber(std::string_view s, std::size_t maxDigits)
{
    s = TrimLine(s);
    if (s.empty() || s.size() > maxDigits)
        return std::nullopt;
    std::uint32_t n = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        n = n << 4 | std::uint32_t(d);
    }
    return n;
}

// Bytes of a comma-separated list; blanks around each are allowed. An empty list is valid and
// gives no bytes, but an empty piece between or after commas fails the whole list.
std::optional<std::string> ParseHexList(std::string_view s)
{
    std::string out;
    s = TrimLine(s);
    if (s.empty())
        return out;
    std::size_t start = 0;
    // With <= a final comma is noticed: "01," is 3 long, start becomes 3, and the empty piece
    // there is refused. Without one, start ends at size + 1.
    while (start <= s.size()) {
        std::size_t end = s.find(',', start);
        if (end == std::string_view::npos)
            end = s.size();
        const auto b = ParseHexNumber(s.substr(start, end - start), 2);
        if (!b)
            return std::nullopt;
        out += char(*b);
        start = end + 1;
    }
    return out;
}

// Types whose bytes are UTF-8 in the tree but UTF-16LE in a hex list. ParseData and ValueLine both
// ask here, so the two conversions stay paired.
bool IsTextType(std::uint32_t t) { return t == kRegSz || t == kRegExpandSz || t == kRegMultiSz; }

// "...": data of a value line.
std::optional<RegData> ParseData(std::string_view s)
{
    s = TrimLine(s);
    RegData d;
    if (!s.empty() && s[0] == '"') {
        std::size_t i = 0;
        auto text = ParseQuoted(s, i);
        if (!text || !TrimLine(s.substr(i)).empty())
            return std::nullopt;
        d.type = kRegSz;
        // The tree keeps the final NUL that the quoted form leaves out; QuotedForm looks for it
        // when writing.
        d.bytes = *text + '\0';
        return d;
    }
    if (StartsWithNoCase(s, "dword:")) {
        const auto n = ParseHexNumber(s.substr(6), 8);
        if (!n)
            return std::nullopt;
        d.type = kRegDword;
        // Lowest byte first: dword:00000102 becomes 02 01 00 00.
        for (int k = 0; k < 4; ++k)
            d.bytes += char(*n >> (8 * k) & 0xFF);
        return d;
    }
    if (StartsWithNoCase(s, "hex:")) {
        auto bytes = ParseHexList(s.substr(4));
        if (!bytes)
            return std::nullopt;
        d.type = kRegBinary;
        d.bytes = std::move(*bytes);
        return d;
    }
    if (StartsWithNoCase(s, "hex(")) {
        // Any type number of up to 8 hex digits is kept, known or not, so unusual values survive a
        // load and a store.
        const std::size_t close = s.find("):");
        if (close == std::string_view::npos)
            return std::nullopt;
        const auto type = ParseHexNumber(s.substr(4, close - 4), 8);
        auto bytes = ParseHexList(s.substr(close + 2));
        if (!type || !bytes)
            return std::nullopt;
        d.type = *type;
        d.bytes = IsTextType(d.type) ? Utf16LeToUtf8(*bytes) : std::move(*bytes);
        return d;
    }
    return std::nullopt;
}

// firstLineUsed is the length of the line so far, name and "hex:" included, so that the first line
// breaks at the same width as the rest.
std::string HexList(std::string_view bytes, std::size_t firstLineUsed)
{
    std::string out;
    std::size_t column = firstLineUsed;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char h[4];
        std::snprintf(h, sizeof h, "%02x", static_cast<unsigned char>(bytes[i]));
        out += h;
        column += 3;
        // No comma after the last byte: ParseHexList would refuse the empty piece behind it.
        if (i + 1 < bytes.size()) {
            out += ',';
            // Each byte takes 3 columns. A continuation line starts at 2 and reaches 77 after 25
            // bytes, then breaks. After a start such as "a"=hex: (8 columns) the first line holds
            // 23.
            if (column >= 76) {
                out += "\\\r\n  ";
                column = 2;
            }
        }
    }
    return out;
}

// A REG_SZ that a quoted string can carry: one final NUL, none within, no
// line breaks, valid UTF-8.
bool QuotedForm(const RegData& d)
{
    if (d.type != kRegSz || d.bytes.empty() || d.bytes.back() != '\0')
        return false;
    const std::string_view body(d.bytes.data(), d.bytes.size() - 1);
    return body.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos &&
           IsUtf8(body);
}

// An empty name is the key's default value, written as @. Names are escaped but not checked for
// line breaks; Storable is the test for that.
std::string ValueLine(const std::string& name, const RegData& d)
{
    std::string line = name.empty() ? "@" : Quote(name);
    line += '=';
    if (QuotedForm(d)) {
        // Leaves out the final NUL, which ParseData puts back.
        line += Quote(std::string_view(d.bytes.data(), d.bytes.size() - 1));
    } else if (d.type == kRegDword && d.bytes.size() == 4) {
        // A REG_DWORD that is not exactly 4 bytes long takes the hex branch instead, which keeps
        // its length.
        std::uint32_t n = 0;
        for (int k = 3; k >= 0; --k)
            n = n << 8 | static_cast<unsigned char>(d.bytes[k]);
        char h[16];
        std::snprintf(h, sizeof h, "dword:%08x", n);
        line += h;
    } else {
        char h[24];
        if (d.type == kRegBinary)
            std::snprintf(h, sizeof h, "hex:");
        else
            std::snprintf(h, sizeof h, "hex(%x):", d.type);
        line += h;
        line += HexList(IsTextType(d.type) ? Utf8ToUtf16Le(d.bytes) : d.bytes, line.size());
    }
    return line + "\r\n";
}

// Names in the file must be UTF-8 for the file to read back as such.
std::string FileSafe(const std::string& s) { return IsUtf8(s) ? s : Latin1ToUtf8(s); }

// Pre-order over the keys with a stack of its own: a hive nests up to
// kHiveMaxDepth keys, and a damaged one may have been built deeper. False
// when out would grow beyond maxBytes.
bool Emit(const RegHiveKey& root, const std::string& rootName, std::string& out, std::size_t maxBytes)
{
    struct Item {
        const RegHiveKey* key;
        std::string fullName;
    };
    std::vector<Item> stack;
    stack.push_back({&root, rootName});
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        const RegHiveKey& key = *item.key;
        // A root without values gets no header; any other key gets one even when empty, or it
        // would be gone after the next load.
        if (item.key != &root || !key.values.empty()) {
            out += "[" + item.fullName + "]\r\n";
            for (const auto& [folded, v] : key.values)
                out += ValueLine(FileSafe(v.first), v.second);
            out += "\r\n";
            // Tested once per key, so out can pass maxBytes by one key's text before the walk
            // stops.
            if (out.size() > maxBytes)
                return false;
        }
        // Pushed in reverse so that they are popped in map order, each with its subkeys before its
        // next sibling.
        for (auto it = key.keys.rbegin(); it != key.keys.rend(); ++it)
            stack.push_back({it->second.get(), item.fullName + "\\" + FileSafe(it->second->name)});
    }
    return true;
}

} // namespace

std::vector<std::string> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}


const char* HiveRootName(HiveId hive)
{
    switch (hive) {
    case HiveId::Machine: return "HKEY_LOCAL_MACHINE";
    case HiveId::User: return "HKEY_CURRENT_USER";
    case HiveId::Users: return "HKEY_USERS";
    }
    return "";
}

// A line break in a key or value name would split its line of the hive file
// and could forge a key header; the file cannot carry such a name.
bool Storable(std::string_view name)
{
    return name.find_first_of("\r\n") == std::string_view::npos;
}

std::optional<std::vector<RegOp>> ParseRegText(std::string_view raw, bool requireHeader)
{
    // lines holds views into this string, so it must stay unchanged until the parse is done.
    const std::string text = DecodeRegFile(raw);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    std::size_t i = 0;
    while (i < lines.size() && TrimLine(lines[i]).empty())
        ++i;
    if (i < lines.size() && (TrimLine(lines[i]) == kHeader5 || TrimLine(lines[i]) == kHeader4))
        ++i;
    else if (requireHeader)
        return std::nullopt;

    std::vector<RegOp> ops;
    std::size_t parts = 0;  // every entry keeps its own copy of its key path
    bool haveKey = false;
    RegKey root = 0;
    std::vector<std::string> path;
    for (; i < lines.size(); ++i) {
        std::string line(TrimLine(lines[i]));
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // Cleared before the header is examined: values below a malformed, unknown, too deep
            // or deleted key are then skipped instead of landing in the key before it.
            haveKey = false;
            // The last bracket closes the header, since a key name may contain one:
            // [HKEY_USERS\a]b] names the key a]b.
            const std::size_t close = line.rfind(']');
            if (close == std::string::npos)
                continue;
            std::string_view inside = std::string_view(line).substr(1, close - 1);
            const bool remove = !inside.empty() && inside[0] == '-';
            if (remove)
                inside.remove_prefix(1);
            const std::size_t slash = inside.find('\\');
            RegOp op;
            op.kind = remove ? RegOp::RemoveKey : RegOp::AddKey;
            op.root = RootOfName(TrimLine(inside.substr(0, slash)), RootReader::EditorFile);
            if (!op.root)
                continue;
            if (slash != std::string_view::npos)
                op.path = SplitKeyPath(inside.substr(slash + 1));
            // Deeper than a registry nests, or more path than this reader
            // keeps: the file is damaged from here on.
            if (op.path.size() > kHiveMaxDepth)
                continue;
            // Bounds memory, as a short value line copies its key's whole path. Under a key 100
            // parts deep, 10,485 entries fit, the header included; the next one ends the parse,
            // and the entries read so far are still returned.
            parts += op.path.size();
            if (parts > kMaxPathParts)
                break;
            if (!remove) {
                haveKey = true;
                root = op.root;
                path = op.path;
            }
            ops.push_back(std::move(op));
            continue;
        }
        if (line[0] != '@' && line[0] != '"')
            continue;
        // Hex lists go on over lines that end in a backslash; a complete
        // quoted string never ends in one.
        while (line.back() == '\\' && i + 1 < lines.size()) {
            line.pop_back();
            line += TrimLine(lines[++i]);
            if (line.empty())
                break;
        }
        // Tested after the joining, so the continuation lines of a skipped value are used up with
        // it and not read as entries.
        if (!haveKey || line.empty())
            continue;
        std::size_t pos = 0;
        std::string name;
        if (line[0] == '@') {
            pos = 1;
        } else {
            auto n = ParseQuoted(line, pos);
            if (!n)
                continue;
            name = std::move(*n);
        }
        const std::string_view rest = TrimLine(std::string_view(line).substr(pos));
        if (rest.empty() || rest[0] != '=')
            continue;
        const std::string_view data = TrimLine(rest.substr(1));
        if ((parts += path.size()) > kMaxPathParts)
            break;
        RegOp op;
        op.root = root;
        op.path = path;
        op.name = name;
        // A bare minus deletes the value; a quoted "-" is ordinary text.
        if (data == "-") {
            op.kind = RegOp::RemoveValue;
        } else {
            auto d = ParseData(data);
            if (!d)
                continue;
            op.kind = RegOp::SetValue;
            op.data = std::move(*d);
        }
        ops.push_back(std::move(op));
    }
    return ops;
}

std::string SerializeHive(const RegHiveKey& root, HiveId hive)
{
    // No size exceeds npos, so the result always holds a text.
    return *SerializeHive(root, hive, std::string::npos);
}

std::optional<std::string> SerializeHive(const RegHiveKey& root, HiveId hive, std::size_t maxBytes)
{
    std::string out(kHeader5);
    out += "\r\n\r\n";
    if (!Emit(root, HiveRootName(hive), out, maxBytes))
        return std::nullopt;
    return out;
}

std::unique_ptr<RegHiveKey> LoadHiveText(std::string_view raw, HiveId hive)
{
    auto root = std::make_unique<RegHiveKey>();
    root->name = HiveRootName(hive);
    const auto ops = ParseRegText(raw, false);
    if (!ops)
        return root;
    HiveEditor edit(*root);
    for (const auto& op : *ops) {
        HiveId h;
        std::vector<std::string> prefix;
        if (HiveOfRoot(op.root, &h, &prefix) && h == hive)
            edit.Apply(prefix, op);
    }
    return root;
}

} // namespace sw
