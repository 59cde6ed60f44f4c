/*
 * Keeps trees of registry keys and values as text files and answers registry calls from them.
 * ParseRegText turns text into a list of operations, Apply carries them out on a RegHiveKey tree
 * within size and depth limits, and SerializeHive writes the tree back as text. HiveRegistry turns
 * a handle into a hive and a path, then loads the hive afresh to read or passes a change to the
 * storage's Update. Handles hold no pointers into a tree, so a key may vanish between two calls.
 * FileHiveStorage::Update holds one lock per hive from loading to replacing the file.
 */
#include "RegistryFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PosixFiles.h"
#endif

namespace sw {

namespace {

// Either header is accepted when reading; SerializeHive writes only this one.
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";
// Key path names kept by one parse, over all entries.
constexpr std::size_t kMaxPathParts = std::size_t(1) << 20;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Lines are split at \n alone, so a file with \r\n line ends leaves a \r at the end of each
    // line, and it is dropped here.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) !=
            std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Takes a code point up to U+10FFFF and checks nothing, so callers keep surrogates out. U+00E9
// gives C3 A9: the upper bits (3) go into the first byte, the lower six (0x29) into the second.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Next code point of UTF-8 text; a byte that starts no valid sequence stands
// for itself (as Latin-1), so that nothing is lost or crashes.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i, bool* valid = nullptr)
{
    // The caller ensures i < s.size(). The index moves on by at least one byte, so loops over a
    // text end on any input.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // The leading bits give the length; 0 stands for a byte that cannot start a sequence, such as
    // a continuation byte.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len > 1 && i + len <= s.size()) {
        // The mask keeps the payload of the first byte. For E3 81 82 the length is 3 and the mask
        // 0x0F, which leaves 3; adding six bits twice gives 0xC1, then 0x3042.
        std::uint32_t cp = c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((b(i + k) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = cp << 6 | (b(i + k) & 0x3F);
        }
        // Smallest code point each length may carry. C0 80 would decode to 0, below the 0x80
        // needed for two bytes, and is refused as overlong; surrogates are refused in the same
        // test.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            i += len;
            return cp;
        }
    }
    // ASCII also ends up here and is fine. The flag is only ever cleared, so the caller sets it to
    // true before the first call.
    if (valid && c >= 0x80)
        *valid = false;
    ++i;
    return c;
}

bool IsUtf8(std::string_view s)
{
    bool valid = true;
    for (std::size_t i = 0; i < s.size();)
        NextCodePoint(s, i, &valid);
    return valid;
}

std::string Utf8ToUtf16Le(std::string_view s)
{
    std::string out;
    auto put = [&](std::uint32_t u) {
        out += char(u & 0xFF);
        out += char(u >> 8);
    };
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t cp = NextCodePoint(s, i);
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper
        // ten bits give D83D and lower ten DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 | cp >> 10);
            put(0xDC00 | (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::string Utf16LeToUtf8(std::string_view s)
{
    std::string out;
    // Works on whole 16-bit units; an odd byte at the end is dropped.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        std::uint32_t u = static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1]) << 8;
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size()) {
            const std::uint32_t lo =
                static_cast<unsigned char>(s[i + 2]) | static_cast<unsigned char>(s[i + 3]) << 8;
            // A high surrogate is joined with the next unit only if that is a low one. Otherwise
            // the next unit stays unread and gets its own turn in the loop.
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        // Half a pair has no UTF-8 form, so it becomes the replacement character.
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD;
        AppendUtf8(out, u);
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view s)
{
    std::string out;
    for (unsigned char c : s)
        AppendUtf8(out, c);
    return out;
}

// Always yields UTF-8. A byte order mark decides first; without one the text must be valid UTF-8
// throughout, and a single invalid byte makes the whole of it count as Latin-1.
std::string DecodeRegFile(std::string_view raw)
{
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
        static_cast<unsigned char>(raw[1]) == 0xFE)
        return Utf16LeToUtf8(raw.substr(2));
    if (raw.size() >= 3 && raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    return IsUtf8(raw) ? std::string(raw) : Latin1ToUtf8(raw);
}

// Empty parts are dropped, so "A\\B\" with a doubled and a trailing backslash still gives A and B,
// and an empty path gives no parts.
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

// Takes long and short names in any case; 0 means unknown, and ParseRegText then skips the entry.
RegKey RootOfName(std::string_view name)
{
    std::string n(Trim(name));
    for (char& c : n)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n == "HKEY_LOCAL_MACHINE" || n == "HKLM") return kHkeyLocalMachine;
    if (n == "HKEY_CURRENT_USER" || n == "HKCU") return kHkeyCurrentUser;
    if (n == "HKEY_CLASSES_ROOT" || n == "HKCR") return kHkeyClassesRoot;
    if (n == "HKEY_USERS" || n == "HKU") return kHkeyUsers;
    if (n == "HKEY_CURRENT_CONFIG" || n == "HKCC") return kHkeyCurrentConfig;
    return 0;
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

// Starts at the opening quote and leaves i just behind the closing one. A backslash makes the next
// character literal, whatever it is; there are no escapes for line breaks. A missing closing quote
// gives nullopt.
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

// A line break in a key or value name would split its line of the hive file
// and could forge a key header; the file cannot carry such a name.
bool Storable(std::string_view name)
{
    return name.find_first_of("\r\n") == std::string_view::npos;
}

// The inverse of ParseQuoted: only the backslash and the quote need escaping, so a\b becomes
// "a\\b".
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

// Callers pass at most 8 for maxDigits, which keeps the number within 32 bits. Empty text is no
// number.
std::optional<std::uint32_t> ParseHexNumber(std::string_view s, std::size_t maxDigits)
{
    s = Trim(s);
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

// An empty list is valid and means no bytes, but an empty item is not: "01,,02" and "01," both
// fail as a whole.
std::optional<std::string> ParseHexList(std::string_view s)
{
    std::string out;
    s = Trim(s);
    if (s.empty())
        return out;
    std::size_t start = 0;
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

bool IsTextType(std::uint32_t t) { return t == kRegSz || t == kRegExpandSz || t == kRegMultiSz; }

// "...": data of a value line.
std::optional<RegData> ParseData(std::string_view s)
{
    s = Trim(s);
    RegData d;
    if (!s.empty() && s[0] == '"') {
        std::size_t i = 0;
        auto text = ParseQuoted(s, i);
        if (!text || !Trim(s.substr(i)).empty())
            return std::nullopt;
        d.type = kRegSz;
        // The tree keeps text with its final NUL, so an empty quoted string is one byte long, not
        // none.
        d.bytes = *text + '\0';
        return d;
    }
    if (StartsWithNoCase(s, "dword:")) {
        const auto n = ParseHexNumber(s.substr(6), 8);
        if (!n)
            return std::nullopt;
        // Stored lowest byte first whatever the machine's own order: dword:12345678 becomes 78 56
        // 34 12. ValueLine puts it together again from the other end.
        d.type = kRegDword;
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
        const std::size_t close = s.find("):");
        if (close == std::string_view::npos)
            return std::nullopt;
        const auto type = ParseHexNumber(s.substr(4, close - 4), 8);
        auto bytes = ParseHexList(s.substr(close + 2));
        if (!type || !bytes)
            return std::nullopt;
        d.type = *type;
        // Text types are UTF-16 in the file but UTF-8 in the tree, so hex(2):25,00 is kept as the
        // single byte "%". Other types keep their bytes unchanged.
        d.bytes = IsTextType(d.type) ? Utf16LeToUtf8(*bytes) : std::move(*bytes);
        return d;
    }
    return std::nullopt;
}

// firstLineUsed is the number of characters already on the line, so that breaks count from its
// real start.
std::string HexList(std::string_view bytes, std::size_t firstLineUsed)
{
    std::string out;
    std::size_t column = firstLineUsed;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char h[4];
        std::snprintf(h, sizeof h, "%02x", static_cast<unsigned char>(bytes[i]));
        out += h;
        column += 3;
        if (i + 1 < bytes.size()) {
            out += ',';
            // Breaks come only after a comma, in the form ParseRegText joins again. With 8
            // characters used, 23 bytes reach column 77 and break the line; each following line
            // starts at 2 and takes 25 bytes.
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
    // The length 3 is given outright because the set begins with a NUL, at which a plain literal
    // would end.
    return body.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos &&
           IsUtf8(body);
}

// An empty name is the key's default value, written as @. The shortest form that reads back to the
// same bytes is tried first, with hex as the form that takes anything.
std::string ValueLine(const std::string& name, const RegData& d)
{
    std::string line = name.empty() ? "@" : Quote(name);
    line += '=';
    if (QuotedForm(d)) {
        // The final NUL is left off here, as ParseData adds it again when the line is read.
        line += Quote(std::string_view(d.bytes.data(), d.bytes.size() - 1));
    } else if (d.type == kRegDword && d.bytes.size() == 4) {
        std::uint32_t n = 0;
        // Only a value of exactly four bytes has the dword form; the same type with another length
        // falls to the hex form below, which keeps its odd length.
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
    // Holds the keys still to be written, each with its full path, since a key in the tree knows
    // only its own name.
    std::vector<Item> stack;
    stack.push_back({&root, rootName});
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        const RegHiveKey& key = *item.key;
        // The root gets a header only when it has values of its own. Any other key gets one even
        // when empty, as the header is all that records its existence.
        if (item.key != &root || !key.values.empty()) {
            out += "[" + item.fullName + "]\r\n";
            for (const auto& [folded, v] : key.values)
                out += ValueLine(FileSafe(v.first), v.second);
            out += "\r\n";
            // Checked after each key, so out may pass the limit by one key's text before the work
            // stops; the caller then throws it away.
            if (out.size() > maxBytes)
                return false;
        }
        // Pushed in reverse so that they are popped in the map's order, each key followed by its
        // own subkeys.
        for (auto it = key.keys.rbegin(); it != key.keys.rend(); ++it)
            stack.push_back({it->second.get(), item.fullName + "\\" + FileSafe(it->second->name)});
    }
    return true;
}

// About what a key or value takes in the file: its header with the full
// path, or its line (names may double when made UTF-8, a byte of text may
// take two UTF-16 bytes of three characters each, plus the line breaks).
std::size_t KeyWeight(std::size_t fullNameBytes) { return 2 * fullNameBytes + 8; }
// For a 4-byte name and 10 bytes of data this gives 16 + 80 + 32 = 128.
std::size_t ValueWeight(const std::string& name, const RegData& d) { return 4 * name.size() + 8 * d.bytes.size() + 32; }

// make() within the hive's limits: nullptr when the key would nest too deep
// or the hive would grow too large.
RegHiveKey* MakeKey(RegHiveKey& root, const std::vector<std::string>& path)
{
    if (path.size() > kHiveMaxDepth)
        return nullptr;
    RegHiveKey* key = &root;
    // Grows by each part and its backslash, as every header in the file spells out the full path.
    std::size_t fullName = root.name.size();
    for (const auto& part : path) {
        fullName += part.size() + 1;
        // Indexing creates an empty slot for a missing name. When the limit is hit the slot must
        // go again, or a null child would stay behind for find and Emit to follow.
        auto& slot = key->keys[FoldName(part)];
        if (!slot) {
            const std::size_t w = KeyWeight(fullName);
            if (root.weight + w > kHiveMaxBytes) {
                key->keys.erase(FoldName(part));
                return nullptr;
            }
            // The weight is summed up in the hive's root alone, whichever key is added.
            root.weight += w;
            slot = std::make_unique<RegHiveKey>();
            // The map is indexed by the folded name; the spelling used at creation is kept for the
            // file.
            slot->name = part;
        }
        key = slot.get();
    }
    return key;
}

// False when the entry was beyond the hive's limits and left out.
bool Apply(RegHiveKey& root, const std::vector<std::string>& prefix, const RegOp& op)
{
    // The prefix is where the entry's root lies within the hive: a key Foo under HKEY_CLASSES_ROOT
    // becomes Software\Classes\Foo.
    std::vector<std::string> path = prefix;
    path.insert(path.end(), op.path.begin(), op.path.end());
    switch (op.kind) {
    case RegOp::AddKey:
        return MakeKey(root, path) != nullptr;
    case RegOp::RemoveKey: {
        if (path.empty())
            break;  // a hive's root stays
        const std::string last = FoldName(path.back());
        path.pop_back();
        // Removing what is not there counts as success, here and for values below, so a file of
        // removals can be applied twice.
        if (RegHiveKey* parent = root.find(path))
            parent->keys.erase(last);
        break;
    }
    case RegOp::SetValue: {
        const std::size_t w = ValueWeight(op.name, op.data);
        RegHiveKey* key = root.weight + w > kHiveMaxBytes ? nullptr : MakeKey(root, path);
        // Tested a second time because MakeKey may have added weight for keys it had to create.
        if (!key || root.weight + w > kHiveMaxBytes)
            return false;
        // Added also when a value is replaced, and nothing is taken off on removal: the weight is
        // an upper estimate for the life of this tree, and loading the hive again counts afresh.
        root.weight += w;
        // An existing value gets new data but keeps the spelling of its name.
        auto it = key->values.find(FoldName(op.name));
        if (it == key->values.end())
            key->values.emplace(FoldName(op.name), std::make_pair(op.name, op.data));
        else
            it->second.second = op.data;
        break;
    }
    case RegOp::RemoveValue:
        if (RegHiveKey* key = root.find(path))
            key->values.erase(FoldName(op.name));
        break;
    }
    return true;
}

#ifndef _WIN32
long StatusOfErrno(int e)
{
    // Missing rights and a read-only file system count as denied access; any other error is a
    // write fault.
    return (e == EACCES || e == EPERM || e == EROFS) ? kRegAccessDenied : kRegWriteFault;
}

bool MakeDirs(const std::string& dir, mode_t mode)
{
    // Parents come first: /a/b calls MakeFolder for /a, then /a/b. Starting at 1 passes over the
    // leading slash.
    for (std::size_t i = 1; i <= dir.size(); ++i)
        if ((i == dir.size() || dir[i] == '/') && !MakeFolder(dir.substr(0, i), mode))
            return false;
    return true;
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        // write may take only part of the data, so the rest is offered again. An interrupted call
        // is repeated; a result of 0 counts as failure, or the loop could run forever.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(std::size_t(n));
    }
    return true;
}
#endif

} // namespace

// Gives the form in which names are compared, so lookups ignore case. It covers a to z and the
// small Latin-1 letters: "Größe" becomes "GRÖßE", as ß lies outside the range. Other letters stay
// as they are, and the length never changes.
std::string FoldName(std::string_view name)
{
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = char(c - 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0..U+00FE (not U+00F7): the Latin-1 small letters.
            const unsigned char n = static_cast<unsigned char>(out[i + 1]);
            // In UTF-8 these letters are C3 plus a second byte, and the capital lies 0x20 below: ö
            // is C3 B6, Ö is C3 96. B7 is the division sign, which has no capital.
            if (n >= 0xA0 && n <= 0xBE && n != 0xB7)
                out[i + 1] = char(n - 0x20);
            ++i;
        }
    }
    return out;
}

// Takes the tree apart with a list instead of letting each key destroy its children, because
// nested destructors could exhaust the call stack on a very deep hive.
RegHiveKey::~RegHiveKey()
{
    std::vector<std::unique_ptr<RegHiveKey>> pending;
    for (auto& [folded, sub] : keys)
        pending.push_back(std::move(sub));
    keys.clear();
    while (!pending.empty()) {
        std::unique_ptr<RegHiveKey> k = std::move(pending.back());
        pending.pop_back();
        for (auto& [folded, sub] : k->keys)
            pending.push_back(std::move(sub));
        // With its children moved out, the key's own destructor has nothing left to descend into.
        k->keys.clear();
    }
}

// An empty path gives the key itself; nullptr means that some part is missing. The pointer belongs
// to the tree and lasts only as long as that key.
RegHiveKey* RegHiveKey::find(const std::vector<std::string>& path)
{
    RegHiveKey* key = this;
    for (const auto& part : path) {
        auto it = key->keys.find(FoldName(part));
        if (it == key->keys.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

// Creates what is missing without looking at depth or counting weight; changes to a stored hive go
// through MakeKey instead.
RegHiveKey& RegHiveKey::make(const std::vector<std::string>& path)
{
    RegHiveKey* key = this;
    for (const auto& part : path) {
        auto& slot = key->keys[FoldName(part)];
        if (!slot) {
            slot = std::make_unique<RegHiveKey>();
            slot->name = part;
        }
        key = slot.get();
    }
    return *key;
}

// Maps a root to the hive that stores it and the path inside that hive. Two roots are only views
// into the machine hive, so the prefix must go before every path below them. An unknown root gives
// false and leaves hive unset.
bool HiveOfRoot(RegKey root, HiveId* hive, std::vector<std::string>* prefix)
{
    prefix->clear();
    switch (root) {
    case kHkeyLocalMachine: *hive = HiveId::Machine; return true;
    case kHkeyClassesRoot:
        *hive = HiveId::Machine;
        *prefix = {"Software", "Classes"};
        return true;
    case kHkeyCurrentConfig:
        *hive = HiveId::Machine;
        *prefix = {"SYSTEM", "CurrentControlSet", "Hardware Profiles", "Current"};
        return true;
    case kHkeyCurrentUser: *hive = HiveId::User; return true;
    case kHkeyUsers: *hive = HiveId::Users; return true;
    default: return false;
    }
}

// Returns the operations in file order, which matters since later ones may undo earlier ones. Only
// a missing required header fails the whole text; a line that cannot be read is skipped.
std::optional<std::vector<RegOp>> ParseRegText(std::string_view raw, bool requireHeader)
{
    const std::string text = DecodeRegFile(raw);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // The lines are views into text and hold no copies, so text must stay unchanged while they
        // are in use.
        lines.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    std::size_t i = 0;
    while (i < lines.size() && Trim(lines[i]).empty())
        ++i;
    if (i < lines.size() && (Trim(lines[i]) == kHeader5 || Trim(lines[i]) == kHeader4))
        ++i;
    else if (requireHeader)
        return std::nullopt;

    std::vector<RegOp> ops;
    std::size_t parts = 0;  // every entry keeps its own copy of its key path
    bool haveKey = false;
    RegKey root = 0;
    std::vector<std::string> path;
    for (; i < lines.size(); ++i) {
        std::string line(Trim(lines[i]));
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // Values belong to the last readable header. Clearing this first makes those after a
            // removed or unreadable key drop out instead of landing in the key before it.
            haveKey = false;
            // The last bracket closes the header, so a key name may itself contain one.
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
            op.root = RootOfName(inside.substr(0, slash));
            if (!op.root)
                continue;
            if (slash != std::string_view::npos)
                op.path = SplitKeyPath(inside.substr(slash + 1));
            // Deeper than a registry nests, or more path than this reader
            // keeps: the file is damaged from here on.
            if (op.path.size() > kHiveMaxDepth)
                continue;
            parts += op.path.size();
            if (parts > kMaxPathParts)
                break;
            if (!remove) {
                haveKey = true;
                root = op.root;
                // Copied before op is moved into the list below, since the value lines that follow
                // need the path too.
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
            // Trimming removes the indentation that HexList puts at the start of a continued line.
            line += Trim(lines[++i]);
            if (line.empty())
                break;
        }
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
            // With @ this step is passed over and the name stays empty, which marks the default
            // value.
            name = std::move(*n);
        }
        const std::string_view rest = Trim(std::string_view(line).substr(pos));
        if (rest.empty() || rest[0] != '=')
            continue;
        const std::string_view data = Trim(rest.substr(1));
        // Each value carries a copy of its key's path, so many values under a deep key count too.
        // At the limit the operations read so far are still returned.
        if ((parts += path.size()) > kMaxPathParts)
            break;
        RegOp op;
        op.root = root;
        op.path = path;
        op.name = name;
        // A bare minus sign removes the value; a quoted one is ordinary text.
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
    // No text can be longer than npos, so the limited version always returns a value here.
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

// Never returns null: empty text gives an empty root. The header may be missing, entries of other
// hives are passed over, and entries beyond the limits are left out while the rest is kept.
std::unique_ptr<RegHiveKey> LoadHiveText(std::string_view raw, HiveId hive)
{
    auto root = std::make_unique<RegHiveKey>();
    root->name = HiveRootName(hive);
    const auto ops = ParseRegText(raw, false);
    if (!ops)
        return root;
    for (const auto& op : *ops) {
        HiveId h;
        std::vector<std::string> prefix;
        if (HiveOfRoot(op.root, &h, &prefix) && h == hive)
            Apply(*root, prefix, op);
    }
    return root;
}

// Each hive is changed in one Update and takes all of its entries or none. The hives are
// independent of each other: if one fails, the others are still tried, and the first error is
// returned.
long ImportRegText(HiveStorage& storage, std::string_view raw)
{
    const auto ops = ParseRegText(raw, true);
    if (!ops)
        return kRegInvalidParameter;
    long status = kRegOk;
    for (HiveId hive : {HiveId::Machine, HiveId::User, HiveId::Users}) {
        bool any = false;
        for (const auto& op : *ops) {
            HiveId h;
            std::vector<std::string> prefix;
            any |= HiveOfRoot(op.root, &h, &prefix) && h == hive;
        }
        // A hive the text does not mention gets no Update, so no lock is taken and no file written
        // for it.
        if (!any)
            continue;
        const long s = storage.Update(hive, [&](RegHiveKey& root, bool& changed) {
            for (const auto& op : *ops) {
                HiveId h;
                std::vector<std::string> prefix;
                if (HiveOfRoot(op.root, &h, &prefix) && h == hive && !Apply(root, prefix, op))
                    return kRegOutOfMemory;  // nothing of a file the hive cannot hold
            }
            changed = true;
            return kRegOk;
        });
        if (s != kRegOk && status == kRegOk)
            status = s;
    }
    return status;
}

// ---- storages

std::unique_ptr<RegHiveKey> MemoryHiveStorage::Load(HiveId hive)
{
    // The text is parsed anew on each call, so every caller has a tree of its own and can alter it
    // without touching what is stored.
    auto it = text.find(hive);
    return LoadHiveText(it == text.end() ? std::string_view() : std::string_view(it->second), hive);
}

long MemoryHiveStorage::Update(HiveId hive,
                               const std::function<long(RegHiveKey&, bool&)>& change)
{
    if (readOnly[hive])
        return kRegAccessDenied;
    auto root = Load(hive);
    bool changed = false;
    const long status = change(*root, changed);
    // The stored text is replaced only after the change succeeded and fits the limit; on any
    // failure it stays as it was.
    if (status == kRegOk && changed) {
        auto stored = SerializeHive(*root, hive, kHiveMaxBytes);
        if (!stored)
            return kRegOutOfMemory;
        text[hive] = std::move(*stored);
    }
    return status;
}

FileHiveStorage::FileHiveStorage(std::string machineDir, std::string userDir, std::string systemDir)
    : machineDir_(std::move(machineDir)), userDir_(std::move(userDir)), systemDir_(std::move(systemDir))
{
}

std::string FileHiveStorage::DirOf(HiveId hive) const
{
    // The Users hive shares the machine's folder; their files differ by root name.
    return hive == HiveId::User ? userDir_ : machineDir_;
}

std::string FileHiveStorage::FileOf(HiveId hive) const
{
    return DirOf(hive) + "/" + HiveRootName(hive) + ".reg";
}

#ifndef _WIN32
std::unique_ptr<RegHiveKey> FileHiveStorage::Load(HiveId hive)
{
    SweepOnce(hive);
    // Files are only ever replaced whole, so a read needs no lock.
    std::optional<std::string> data;
    // A process running as root reads only from a folder that TrustedFolder accepts. If the folder
    // is refused or the file gives no data, the hive loads as empty.
    if (!RunningAsRoot() || TrustedFolder(DirOf(hive)))
        data = ReadFileCapped(FileOf(hive), kHiveMaxBytes);
    return LoadHiveText(data ? std::string_view(*data) : std::string_view(), hive);
}

// A writer killed between its temporary file and the rename leaves that file
// behind. Whoever gets the lock without waiting knows no writer is busy.
void FileHiveStorage::SweepOnce(HiveId hive)
{
    bool& swept = swept_[int(hive)];
    if (swept)
        return;
    // Set before the attempt, so a sweep that cannot be done is not tried again on every read.
    swept = true;
    const std::string dir = DirOf(hive);
    if (dir.empty() || !TrustedFolder(dir))
        return;
    const int lock = OpenTrusted(dir + "/." + HiveRootName(hive) + ".lock", O_RDWR);
    if (lock < 0)
        return;
    // Must not wait: Update calls Load while holding this lock on another descriptor, and flock
    // treats the two as rivals even within one process. A waiting call would block forever.
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
        RemoveStaleTemporaries(dir, std::string(".") + HiveRootName(hive) + ".", 0);
    ::close(lock);
}

// Reads, changes and replaces the hive as one step among processes that use this lock. The result
// of change is returned, and the file is replaced only if that is kRegOk with changed set.
long FileHiveStorage::Update(HiveId hive, const std::function<long(RegHiveKey&, bool&)>& change)
{
    const std::string dir = DirOf(hive);
    if (dir.empty())
        return kRegAccessDenied;
    // Machine and Users are readable by everybody, the user's own hive by its owner alone.
    const bool machine = hive != HiveId::User;
    const mode_t fileMode = machine ? 0644 : 0600;
    if (!MakeDirs(dir, machine ? 0755 : 0700))
        return StatusOfErrno(errno);
    if (!TrustedFolder(dir))
        return kRegAccessDenied;
    if (machine) {
        // The system routines' system folder, made where their rule names it
        // and only inside a folder that is there already.
        const std::string sys = systemDir_.empty() ? dir + "/System32" : systemDir_;
        // For /a/b/System32 the folder that must exist is /a/b. Whether the new folder could be
        // made is not asked, as the hive does not depend on it.
        const std::size_t cut = sys.rfind('/');
        struct stat st {};
        if (cut != std::string::npos && cut > 0 && ::stat(sys.substr(0, cut).c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            MakeFolder(sys, 0755);
    }

    const std::string file = FileOf(hive);
    const std::string lockName = dir + "/." + HiveRootName(hive) + ".lock";
    // The lock is a file of its own because rename puts a new file in the hive's place, and a lock
    // on the old one would no longer keep out the next writer. A symbolic link in its place gives
    // ELOOP and is refused. Closing on exec keeps a child process from holding the lock on.
    const int lock = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, fileMode);
    if (lock < 0)
        return errno == ELOOP ? kRegAccessDenied : StatusOfErrno(errno);
    {
        // The lock's content does not matter, but it must be a file of our own.
        struct stat st {};
        // The umask may have cut the mode asked for in open, so it is set again where it differs.
        if (::fstat(lock, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            ((st.st_mode & 07777) != fileMode && ::fchmod(lock, fileMode) != 0)) {
            ::close(lock);
            return kRegAccessDenied;
        }
    }
    // A signal may interrupt the wait, which then starts again.
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    // With the lock held no other writer is at work, so temporary files found now are leftovers.
    RemoveStaleTemporaries(dir, std::string(".") + HiveRootName(hive) + ".", 0);
    long status = kRegOk;
    try {
        struct stat st {};
        // Running as root, an existing hive must be a regular file owned by root that neither
        // group nor others can write. lstat looks at a link itself, not its target. A hive that
        // does not exist yet passes.
        if (::lstat(file.c_str(), &st) == 0 && RunningAsRoot() &&
            (!S_ISREG(st.st_mode) || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)))) {
            ::close(lock);
            return kRegAccessDenied;
        }
        // Loaded only now, under the lock; a tree read earlier could miss another writer's change
        // and wipe it out on saving.
        auto root = Load(hive);
        bool changed = false;
        status = change(*root, changed);
        std::optional<std::string> text;
        // text stays empty when the change failed, altered nothing or outgrew the limit, and then
        // no file is touched.
        if (status == kRegOk && changed && !(text = SerializeHive(*root, hive, kHiveMaxBytes)))
            status = kRegOutOfMemory;
        if (text) {
            // The temporary file lies in the same folder because rename replaces a file in one
            // step only within one file system. mkstemp writes the final name into this string,
            // which rename and unlink use below.
            std::string tmp = dir + "/." + HiveRootName(hive) + ".XXXXXX";
            const int fd = ::mkstemp(tmp.data());
            if (fd < 0) {
                status = StatusOfErrno(errno);
            } else {
                // mkstemp creates the file for its owner only, so the hive's mode is set before
                // the content goes in. The chain stops at the first failure.
                const bool ok = ::fchmod(fd, fileMode) == 0 && WriteAll(fd, *text) && ::fsync(fd) == 0;
                // Kept at once, as close may overwrite errno before the status is worked out.
                const int err = errno;
                ::close(fd);
                // The hive is flushed before it replaces the old one, so a
                // crash leaves the old hive or the new, never an empty one;
                // the folder is not: a lost rename only means the old hive.
                if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
                    // If writing went well, the failure is that of rename and errno is still
                    // current; otherwise the saved error counts.
                    status = ok ? StatusOfErrno(errno) : StatusOfErrno(err);
                    ::unlink(tmp.c_str());
                }
            }
        }
    } catch (...) {
        // An exception, for instance from lack of memory, becomes a status here so that the lock
        // is still closed below.
        status = kRegWriteFault;
    }
    ::close(lock);
    return status;
}

std::string MachineDir()
{
    const char* env = std::getenv("SILBENWERKER_MACHINE_DIR");
    // An empty variable counts as unset. Trailing slashes are cut because the callers add their
    // own, but a lone "/" stays.
    std::string dir = env && *env ? env : "/var/lib/silbenwerker";
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string UserDataDir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored. Next come HOME and the user database; if neither names
    // a home the result is "", and Update answers that with kRegAccessDenied.
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/silbenwerker";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h)
        home = h;
    else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    return home.empty() ? std::string() : home + "/.local/share/silbenwerker";
}

std::string SystemFolder()
{
    auto trimmed = [](const char* name, std::string fallback) {
        const char* v = std::getenv(name);
        // Only an unset variable falls back; an empty one is taken as empty. An empty OS therefore
        // ends in "/System", an unset one in "/System32".
        std::string_view s = v ? std::string_view(v) : std::string_view(fallback);
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return std::string(s);
    };
    std::string win = trimmed("WINDIR", MachineDir());
    std::string os = trimmed("OS", "Windows_NT");
    for (char& c : os)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Blanks are already gone here, so WINDIR set to "/srv/x/ " gives /srv/x/System32.
    while (win.size() > 1 && win.back() == '/')
        win.pop_back();
    return win + (os == "WINDOWS_NT" ? "/System32" : "/System");
}

HiveStorage& NativeHiveStorage()
{
    // Built on the first call, when the environment is read; later changes to the variables do not
    // move the folders.
    static FileHiveStorage storage(MachineDir(), UserDataDir(), SystemFolder());
    return storage;
}

RegistryApi& NativeRegistry()
{
    // The storage is complete before the registry is, and static objects are destroyed in reverse
    // order, so it outlives the registry that uses it.
    static HiveRegistry registry(NativeHiveStorage());
    return registry;
}
#endif

// ---- the calls

bool HiveRegistry::Resolve(RegKey key, Handle* out) const
{
    // Root keys are fixed numbers without a table entry and can be used without opening. For other
    // handles the caller gets a copy of the entry; a closed or unknown one gives false.
    if (IsRootKey(key)) {
        out->path.clear();
        return HiveOfRoot(key, &out->hive, &out->path);
    }
    auto it = handles_.find(key);
    if (it == handles_.end())
        return false;
    *out = it->second;
    return true;
}

RegKey HiveRegistry::NewHandle(Handle h)
{
    // Numbers count upwards and are not handed out again on closing, so an old handle does not
    // come to mean a newer key.
    const RegKey k = next_++;
    handles_.emplace(k, std::move(h));
    return k;
}

long HiveRegistry::OpenKey(RegKey key, const std::string& subKey, RegKey* result)
{
    if (!result)
        return kRegInvalidParameter;
    Handle h;
    if (!Resolve(key, &h))
        return kRegInvalidHandle;
    if (!subKey.empty() && subKey[0] == '\\')
        return kRegBadPathname;
    const auto parts = SplitKeyPath(subKey);
    // Without a subkey the same handle comes back rather than a second one, so closing the result
    // also closes the original, unless it is a root.
    if (parts.empty()) {
        *result = key;
        return kRegOk;
    }
    h.path.insert(h.path.end(), parts.begin(), parts.end());
    // Looks the key up in a fresh load; the handle then keeps only the path.
    if (!storage_.Load(h.hive)->find(h.path))
        return kRegFileNotFound;
    *result = NewHandle(std::move(h));
    return kRegOk;
}

long HiveRegistry::CreateKey(RegKey key, const std::string& subKey, RegKey* result)
{
    if (!result || !Storable(subKey))
        return kRegInvalidParameter;
    Handle h;
    if (!Resolve(key, &h))
        return kRegInvalidHandle;
    if (!subKey.empty() && subKey[0] == '\\')
        return kRegBadPathname;
    const auto parts = SplitKeyPath(subKey);
    if (parts.empty()) {
        *result = key;
        return kRegOk;
    }
    const std::vector<std::string> base = h.path;
    h.path.insert(h.path.end(), parts.begin(), parts.end());
    // An existing key is simply opened, which needs neither the lock nor the right to write.
    if (!storage_.Load(h.hive)->find(h.path)) {
        const long status = storage_.Update(h.hive, [&](RegHiveKey& root, bool& changed) {
            // Checked again under the lock, as another process may have removed the parent key
            // since the load above. Roots are exempt because they exist even with nothing stored.
            if (!IsRootKey(key) && !root.find(base))
                return kRegKeyDeleted;
            // Must be worked out before MakeKey, after which the key would always be found. If
            // another process has created it meanwhile, the hive is not written.
            changed = !root.find(h.path);
            if (!MakeKey(root, h.path))
                return h.path.size() > kHiveMaxDepth ? kRegInvalidParameter : kRegOutOfMemory;
            return kRegOk;
        });
        if (status != kRegOk)
            return status;
    }
    *result = NewHandle(std::move(h));
    return kRegOk;
}

// With data null only the type and size are reported. A buffer that is too small stays untouched,
// and size receives what is needed: "ab" takes 3 bytes with its NUL, so a buffer of 2 gives
// kRegMoreData and 3. The type is filled in either way.
long HiveRegistry::QueryValue(RegKey key, const std::string& name, std::uint32_t* type,
                              std::uint8_t* data, std::uint32_t* size)
{
    Handle h;
    if (!Resolve(key, &h))
        return kRegInvalidHandle;
    if (data && !size)
        return kRegInvalidParameter;
    const auto root = storage_.Load(h.hive);
    const RegHiveKey* k = root->find(h.path);
    if (!k)  // a root's own key may simply not be stored yet
        return IsRootKey(key) ? kRegFileNotFound : kRegKeyDeleted;
    const auto it = k->values.find(FoldName(name));
    if (it == k->values.end())
        return kRegFileNotFound;
    const RegData& d = it->second.second;
    if (type)
        *type = d.type;
    const auto len = static_cast<std::uint32_t>(d.bytes.size());
    if (!data) {
        if (size)
            *size = len;
        return kRegOk;
    }
    if (*size < len) {
        *size = len;
        return kRegMoreData;
    }
    if (len)
        std::memcpy(data, d.bytes.data(), len);
    *size = len;
    return kRegOk;
}

long HiveRegistry::SetValue(RegKey key, const std::string& name, std::uint32_t type,
                            const std::uint8_t* data, std::uint32_t size)
{
    Handle h;
    if (!Resolve(key, &h))
        return kRegInvalidHandle;
    if ((size && !data) || !Storable(name))
        return kRegInvalidParameter;
    RegOp op;
    op.kind = RegOp::SetValue;
    op.name = name;
    op.data.type = type;
    // The bytes are kept exactly as given and no NUL is added; text without one is later written
    // in the hex form. Null data is allowed with size 0.
    if (size)
        op.data.bytes.assign(reinterpret_cast<const char*>(data), size);
    return storage_.Update(h.hive, [&](RegHiveKey& root, bool& changed) {
        // An open handle does not keep its key alive. Without this test Apply would quietly create
        // a key again that was deleted meanwhile.
        if (!IsRootKey(key) && !root.find(h.path))
            return kRegKeyDeleted;
        if (!Apply(root, h.path, op))
            return kRegOutOfMemory;
        changed = true;
        return kRegOk;
    });
}

long HiveRegistry::DeleteValue(RegKey key, const std::string& name)
{
    Handle h;
    if (!Resolve(key, &h))
        return kRegInvalidHandle;
    return storage_.Update(h.hive, [&](RegHiveKey& root, bool& changed) {
        RegHiveKey* k = root.find(h.path);
        if (!k)
            return IsRootKey(key) ? kRegFileNotFound : kRegKeyDeleted;
        // A value that is not there leaves changed unset, so the file is not rewritten.
        if (!k->values.erase(FoldName(name)))
            return kRegFileNotFound;
        changed = true;
        return kRegOk;
    });
}

long HiveRegistry::CloseKey(RegKey key)
{
    // Roots are never in the table, so closing one does nothing and succeeds. Closing another
    // handle twice gives kRegInvalidHandle the second time; the stored key is not affected.
    if (IsRootKey(key))
        return kRegOk;
    return handles_.erase(key) ? kRegOk : kRegInvalidHandle;
}

} // namespace sw
