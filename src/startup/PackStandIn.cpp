#include "PackStandIn.h"

#include "Startup.h"

namespace sw {

std::optional<std::string> PackRegistrationText(std::string_view bytes, bool unregister,
                                                const std::string& file, const std::string& dir,
                                                const std::string& sys)
{
    if (bytes.find(kPackStandInMark) == std::string_view::npos)
        return std::nullopt;
    if (!Registrable(file) || !Registrable(dir) || !Registrable(sys))
        return std::nullopt;
    const std::string_view mark = unregister ? ";@unregister" : ";@register";
    std::size_t at = 0;
    // The mark starts a line of its own.
    while ((at = bytes.find(mark, at)) != std::string_view::npos) {
        const std::size_t end = at + mark.size();
        if ((at == 0 || bytes[at - 1] == '\n') && (end == bytes.size() || bytes[end] == '\r' || bytes[end] == '\n'))
            break;
        at = end;
    }
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t start = bytes.find('\n', at);
    start = start == std::string_view::npos ? bytes.size() : start + 1;
    // The + 1 keeps the line break that ends the section's last line.
    std::size_t stop = bytes.find("\n;@", start);
    stop = stop == std::string_view::npos ? bytes.size() : stop + 1;
    return ReplacePlaceholders(std::string(bytes.substr(start, stop - start)), file, dir, sys);
}

} // namespace sw
