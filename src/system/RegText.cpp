/*
 * Converts registry text between UTF-8, UTF-16LE and Latin-1. DecodeRegFile picks the source
 * encoding from the first bytes or, without a mark, from whether IsUtf8 accepts the whole text.
 * NextCodePoint is the one place where UTF-8 is checked; IsUtf8 and Utf8ToUtf16Le both read
 * through it. AsciiEnd lets the check and the Latin-1 conversion pass over plain runs quickly.
 */
#include "RegText.h"

#include <cstdint>
#include <cstring>

namespace sw {

namespace {

// Where the run of ASCII bytes from `i` ends: eight bytes at a time, since a
// registry file is nearly all ASCII and is decoded at every load.
std::size_t AsciiEnd(std::string_view s, std::size_t i)
{
    for (std::uint64_t word; i + 8 <= s.size(); i += 8) {
        std::memcpy(&word, s.data() + i, 8);
        // A set top bit in one of the eight bytes stops the fast loop; the byte loop below then
        // finds which one it is.
        if (word & 0x8080808080808080u)
            break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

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

} // namespace

// Needs i < s.size() and moves i on by at least one byte, so callers' loops end. E2 82 AC has
// length 3: the lead gives 2, the next bytes make it 0x82 and then 0x20AC.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i, bool* valid)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len > 1 && i + len <= s.size()) {
        std::uint32_t cp = c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((b(i + k) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = cp << 6 | (b(i + k) & 0x3F);
        }
        // Least code point for each length, so that overlong forms fail: C0 80 decodes to 0, below
        // the 0x80 that two bytes must reach.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            i += len;
            return cp;
        }
    }
    // Only ever cleared, so the caller sets it to true beforehand.
    if (valid && c >= 0x80)
        *valid = false;
    ++i;
    return c;
}

bool IsUtf8(std::string_view s)
{
    bool valid = true;
    for (std::size_t i = AsciiEnd(s, 0); valid && i < s.size(); i = AsciiEnd(s, i))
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
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which becomes the pair D83D DE00.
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
    // An odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        std::uint32_t u = static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1]) << 8;
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size()) {
            const std::uint32_t lo =
                static_cast<unsigned char>(s[i + 2]) | static_cast<unsigned char>(s[i + 3]) << 8;
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                // Skips the low half; the loop's own step skips the high one.
                i += 2;
            }
        }
        // A half without its partner has no UTF-8 form and becomes the replacement character.
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD;
        AppendUtf8(out, u);
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view s)
{
    // At most two bytes for each.
    std::string out(2 * s.size(), '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t end = AsciiEnd(s, i);
        std::memcpy(o, s.data() + i, end - i);
        o += end - i;
        if (end < s.size()) {
            // 0xE9 becomes C3 A9.
            const auto c = static_cast<unsigned char>(s[end]);
            *o++ = static_cast<char>(0xC0 | c >> 6);
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        // Steps over the byte just written; after a last ASCII run it passes the end and stops the
        // loop.
        i = end + 1;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string DecodeRegFile(std::string_view raw)
{
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
        static_cast<unsigned char>(raw[1]) == 0xFE)
        return Utf16LeToUtf8(raw.substr(2));
    if (raw.size() >= 3 && raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    // A single invalid byte makes the whole text count as Latin-1.
    return IsUtf8(raw) ? std::string(raw) : Latin1ToUtf8(raw);
}

} // namespace sw
