#pragma once
// Shared by the fuzz targets: an invariant that does not hold is a crash,
// so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#define SW_FUZZ_CHECK(cond)                                                              \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sw::fuzz {

// Deep and long inputs from short ones, so that the fuzzer reaches them
// within its length limit: "\xFE" N1 N2 HEAD "\xFE" BODY "\xFE" TAIL stands
// for HEAD, then BODY repeated N1 * 256 + N2 times, then TAIL; at most 64 kB.
// That reaches every limit of a hive: 512 levels take 1 kB, the parser's
// 2^20 path names 12 kB of values under such a key, the 16 MB of a hive
// 33 kB of a key path 512 names of 64 bytes long (each key weighs its full
// path). More only makes each input slower (1 MB: sixteen times).
inline constexpr std::size_t kExpandMax = std::size_t(1) << 16;

inline std::optional<std::string> Expand(std::string_view in)
{
    if (in.size() < 3 || in[0] != '\xFE')
        return std::nullopt;
    const std::size_t times = std::size_t(std::uint8_t(in[1])) << 8 | std::uint8_t(in[2]);
    in.remove_prefix(3);
    const std::size_t a = in.find('\xFE');
    const std::size_t b = a == std::string_view::npos ? a : in.find('\xFE', a + 1);
    if (b == std::string_view::npos)
        return std::nullopt;
    const std::string_view head = in.substr(0, a), body = in.substr(a + 1, b - a - 1), tail = in.substr(b + 1);
    std::string out(head);
    for (std::size_t i = 0; i < times && out.size() + body.size() <= kExpandMax; ++i)
        out += body;
    return out += tail;
}

} // namespace sw::fuzz
