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
// for HEAD, then BODY repeated N1 * 256 + N2 times, then TAIL; at most 1 MB,
// which reaches every limit of a hive (slowly: the deep targets use it).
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
    for (std::size_t i = 0; i < times && out.size() + body.size() <= (1u << 20); ++i)
        out += body;
    return out += tail;
}

} // namespace sw::fuzz
