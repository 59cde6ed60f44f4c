/*
 * Reads, deletes and writes single registry values addressed by one path string. RegRead() and
 * RegWrite() split the path with SplitRegPath(), open or create the key through the RegistryApi
 * passed in, and convert names and text with its ToAnsi() and FromAnsi(). A read first asks for
 * the value's type, which decides how the bytes become a RegValue. Failures and exceptions end as
 * an Empty or false result, or in silence for a write, so callers cannot learn the cause.
 */
#include "Registry.h"

#include "system/RootNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace sw {

namespace {

// Closes the key on every way out.
struct KeyGuard {
    RegistryApi& api;
    // 0 means no key was opened, so the destructor has nothing to close.
    RegKey key = 0;
    ~KeyGuard()
    {
        if (key)
            api.CloseKey(key);
    }
};

RegValue ReadValue(RegistryApi& api, const RegPath& p)
{
    KeyGuard guard{api};
    const std::string keyPath = api.ToAnsi(p.keyPath);
    const std::string name = api.ToAnsi(p.valueName);
    if (api.OpenKey(p.root, keyPath, &guard.key) != kRegOk)
        return {};
    // This opens the key a second time by itself. Its -1 matches no branch below and so ends as
    // Empty.
    const long type = RegValueType(api, p.root, p.keyPath, p.valueName);

    std::uint32_t reported = 0;
    std::uint32_t size = 0;
    if (type == kRegNone || type == kRegSz || type == kRegMultiSz) {
        // The first query passes no buffer and only learns type and size; the second fetches the
        // data.
        if (api.QueryValue(guard.key, name, &reported, nullptr, &size) != kRegOk)
            return {};
        if (reported != kRegSz && reported != kRegMultiSz)
            return {};
        std::string buf(size, '\0');
        if (size > 0 &&
            api.QueryValue(guard.key, name, &reported, reinterpret_cast<std::uint8_t*>(buf.data()),
                           &size) != kRegOk)
            return {};
        // The second query may report fewer bytes than the first. The minimum keeps this resize
        // from ever growing the buffer.
        buf.resize(std::min<std::size_t>(size, buf.size()));
        const std::string text = api.FromAnsi(buf);
        if (reported == kRegSz)
            return RegValue::Text(StripNull(text));
        std::vector<std::string> list;
        // The closing nulls must go before the split, or they would add empty items: "a\0b\0\0"
        // becomes "a\0b" and then the items a and b. Empty items in the middle stay. If nothing is
        // left, the result is an empty TextList, not Empty.
        const std::string rest = StripTrailingNulls(text);
        if (!rest.empty()) {
            std::size_t start = 0;
            for (;;) {
                const std::size_t nul = rest.find('\0', start);
                // For the last item nul is npos; the count is then larger than what is left, and
                // substr stops at the end.
                list.push_back(rest.substr(start, nul - start));
                if (nul == std::string::npos)
                    break;
                start = nul + 1;
            }
        }
        return RegValue::TextList(std::move(list));
    }
    if (type == kRegBinary) {
        if (api.QueryValue(guard.key, name, &reported, nullptr, &size) != kRegOk ||
            reported != kRegBinary || size == 0)
            return {};
        std::vector<std::uint8_t> bytes(size);
        if (api.QueryValue(guard.key, name, &reported, bytes.data(), &size) != kRegOk)
            return {};
        bytes.resize(std::min<std::size_t>(size, bytes.size()));
        if (bytes.empty())
            return {};
        return RegValue::ByteList(std::move(bytes));
    }
    if (type == kRegDword) {
        std::uint8_t b[4] = {0, 0, 0, 0};
        // Tells the query how many bytes b can hold.
        size = 4;
        if (api.QueryValue(guard.key, name, &reported, b, &size) != kRegOk || reported != kRegDword)
            return {};
        // The lowest byte comes first: 01 02 00 00 gives 513. The signed cast below turns FF FF FF
        // FF into -1.
        const std::uint32_t n = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        return RegValue::Long(static_cast<std::int32_t>(n));
    }
    return {};
}

bool DeleteValue(RegistryApi& api, const RegPath& p)
{
    KeyGuard guard{api};
    if (api.OpenKey(p.root, api.ToAnsi(p.keyPath), &guard.key) != kRegOk)
        return false;
    return api.DeleteValue(guard.key, api.ToAnsi(p.valueName)) == kRegOk;
}

} // namespace

std::string RegValue::describe() const
{
    auto join = [](const auto& items, auto fmt) {
        std::string s = "[";
        bool first = true;
        for (const auto& i : items) {
            if (!first)
                s += '|';
            first = false;
            s += fmt(i);
        }
        return s + "]";
    };
    // kind() is the index of the variant's alternative, so Kind and the variant's type list must
    // keep the same order.
    switch (kind()) {
    case Kind::Empty: return "Empty";
    case Kind::Boolean: return boolean() ? "Boolean:true" : "Boolean:false";
    case Kind::Long: return "Long:" + std::to_string(toLong());
    case Kind::Text: return "Text:" + text();
    case Kind::TextList:
        return "TextList:" + join(textList(), [](const std::string& s) { return s; });
    case Kind::ByteList:
        return "ByteList:" + join(byteList(), [](std::uint8_t b) {
                   char h[3];
                   std::snprintf(h, sizeof h, "%02x", b);
                   return std::string(h);
               });
    }
    return "?";
}

RegKey RegRoot(std::string_view name)
{
    return RootOfName(TrimBlanks(name), RootReader::Library);
}

// The rest after the root splits at the last "\\\" (the value name keeps two
// of them: network paths), else at the last "\\" (value names holding single
// backslashes: file paths), else at the last "\" (a final "\" names the
// default value), else the rest is the key.
RegPath SplitRegPath(std::string_view path)
{
    path = TrimBlanks(path);
    RegPath r;
    const std::size_t first = path.find('\\');
    r.root = RegRoot(path.substr(0, first));
    if (first == std::string_view::npos)
        return r;
    const std::string_view rest = path.substr(first + 1);
    std::size_t at;
    // The longest separator is tried first, since a triple backslash also contains the shorter
    // ones. Net\\\srv\share gives the key Net and the value name \\srv\share, while Run\\C:\a.exe
    // gives Run and C:\a.exe.
    if ((at = rest.rfind("\\\\\\")) != std::string_view::npos) {
        r.keyPath = rest.substr(0, at);
        r.valueName = rest.substr(at + 1);
    } else if ((at = rest.rfind("\\\\")) != std::string_view::npos) {
        r.keyPath = rest.substr(0, at);
        r.valueName = rest.substr(at + 2);
    } else if ((at = rest.rfind('\\')) != std::string_view::npos) {
        r.keyPath = rest.substr(0, at);
        r.valueName = rest.substr(at + 1);
    } else {
        r.keyPath = rest;
    }
    return r;
}

long RegValueType(RegistryApi& api, RegKey root, const std::string& keyPath,
                  const std::string& valueName)
{
    try {
        KeyGuard guard{api};
        if (api.OpenKey(root, api.ToAnsi(keyPath), &guard.key) != kRegOk)
            return -1;
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        // A failed query yields 0, whatever the reason, once the key has been opened.
        if (api.QueryValue(guard.key, api.ToAnsi(valueName), &type, nullptr, &size) != kRegOk)
            return 0;
        return static_cast<long>(type);
    } catch (...) {
        return -1;
    }
}

std::string StripNull(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

std::string StripTrailingNulls(std::string_view text)
{
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    return std::string(text);
}

RegValue RegRead(RegistryApi& api, std::string_view path, int mode)
{
    try {
        if (TrimBlanks(path).empty())
            return {};
        const RegPath p = SplitRegPath(path);
        // A failed deletion gives Boolean false; only an exception or a blank path gives Empty in
        // this mode.
        if (mode == kRegDeleteValue)
            return RegValue::Boolean(DeleteValue(api, p));
        if (mode == kRegReadValue)
            return ReadValue(api, p);
    } catch (...) {
    }
    return {};
}

void RegWrite(RegistryApi& api, std::string_view path, std::string_view text)
{
    try {
        if (TrimBlanks(path).empty())
            return;
        const RegPath p = SplitRegPath(path);
        KeyGuard guard{api};
        if (api.CreateKey(p.root, api.ToAnsi(p.keyPath), &guard.key) != kRegOk)
            return;
        // Text is cut at its first null, then one terminator is added so that the stored size
        // includes it.
        std::string data = api.ToAnsi(StripNull(text));
        data.push_back('\0');
        api.SetValue(guard.key, api.ToAnsi(p.valueName), kRegSz,
                     reinterpret_cast<const std::uint8_t*>(data.data()),
                     static_cast<std::uint32_t>(data.size()));
    } catch (...) {
    }
}

} // namespace sw
