#pragma once
#include <string_view>

namespace sw {

// The text without the blanks before and after it. Registry paths and the
// environment's values drop spaces only; a registry-editor line also drops
// tabs, and the carriage return of its line break at the end.
inline std::string_view TrimBlanks(std::string_view s, std::string_view lead = " ",
                                   std::string_view trail = " ")
{
    while (!s.empty() && lead.find(s.front()) != std::string_view::npos)
        s.remove_prefix(1);
    while (!s.empty() && trail.find(s.back()) != std::string_view::npos)
        s.remove_suffix(1);
    return s;
}

} // namespace sw
