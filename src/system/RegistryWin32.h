#pragma once
// The platform's own registry, through its ANSI functions.
#include "RegistryApi.h"

namespace sw {

class Win32Registry final : public RegistryApi {
public:
    long OpenKey(RegKey key, const std::string& subKey, RegKey* result) override;
    long CreateKey(RegKey key, const std::string& subKey, RegKey* result) override;
    long QueryValue(RegKey key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                    std::uint32_t* size) override;
    long SetValue(RegKey key, const std::string& name, std::uint32_t type,
                  const std::uint8_t* data, std::uint32_t size) override;
    long DeleteValue(RegKey key, const std::string& name) override;
    long CloseKey(RegKey key) override;
    // UTF-8 to and from the system's ANSI code page.
    std::string ToAnsi(const std::string& text) const override;
    std::string FromAnsi(const std::string& bytes) const override;
};

// Text conversions between UTF-8 and a code page of the platform.
std::string Win32Recode(const std::string& text, unsigned fromCodePage, unsigned toCodePage);

} // namespace sw
