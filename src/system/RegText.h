#pragma once
// Text codecs of registry-editor files: UTF-8, UTF-16LE and Latin-1.
#include <cstdint>
#include <string>
#include <string_view>

namespace sw {

// Next code point of UTF-8 text; a byte that starts no valid sequence stands
// for itself (as Latin-1), so that nothing is lost or crashes.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i, bool* valid = nullptr);
bool IsUtf8(std::string_view s);
std::string Utf8ToUtf16Le(std::string_view s);
std::string Utf16LeToUtf8(std::string_view s);
std::string Latin1ToUtf8(std::string_view s);
// A file's bytes as UTF-8: UTF-16 with byte-order mark, UTF-8 (with or
// without one), else single-byte text.
std::string DecodeRegFile(std::string_view raw);

} // namespace sw
