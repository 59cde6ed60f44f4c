#pragma once
// The control-pack files of this build are stand-ins of our own: small text
// files that carry their registration data as two registry-editor texts,
// one to register the pack file and one to unregister it.
#include <optional>
#include <string>
#include <string_view>

namespace sw {

inline constexpr std::string_view kPackStandInMark = ";@pack-standin 1";

// The registry-editor text that registers (or unregisters) the pack file at
// file, its placeholders replaced ("%FILE%" the file, "%DIR%" its folder,
// "%SYS%" the system folder). nullopt when the bytes are no stand-in or a
// path holds a line break.
std::optional<std::string> PackRegistrationText(std::string_view bytes, bool unregister,
                                                const std::string& file, const std::string& dir,
                                                const std::string& sys);

} // namespace sw
