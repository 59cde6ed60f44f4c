#pragma once
#include <cstdint>
#include <string>

namespace sw {

// The few registry calls the path library is built on, shaped like the
// platform's ANSI registry functions so that a layer of our own can stand in
// for them where there is no such registry.

using RegKey = std::uintptr_t;  // 0: no key

// Predefined root keys, numbered as on the platform.
inline constexpr RegKey kHkeyClassesRoot = 0x80000000u;
inline constexpr RegKey kHkeyCurrentUser = 0x80000001u;
inline constexpr RegKey kHkeyLocalMachine = 0x80000002u;
inline constexpr RegKey kHkeyUsers = 0x80000003u;
inline constexpr RegKey kHkeyPerformanceData = 0x80000004u;
inline constexpr RegKey kHkeyCurrentConfig = 0x80000005u;
inline constexpr RegKey kHkeyDynData = 0x80000006u;

inline constexpr bool IsRootKey(RegKey k) { return k >= kHkeyClassesRoot && k <= kHkeyDynData; }

// Status codes, with the platform's values.
inline constexpr long kRegOk = 0;
inline constexpr long kRegFileNotFound = 2;
inline constexpr long kRegAccessDenied = 5;
inline constexpr long kRegInvalidHandle = 6;
inline constexpr long kRegOutOfMemory = 14;
inline constexpr long kRegWriteFault = 29;
inline constexpr long kRegInvalidParameter = 87;
inline constexpr long kRegBadPathname = 161;
inline constexpr long kRegMoreData = 234;
inline constexpr long kRegKeyDeleted = 1018;

// Value types.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

class RegistryApi {
public:
    virtual ~RegistryApi() = default;

    // An empty sub-key gives back the key itself.
    virtual long OpenKey(RegKey key, const std::string& subKey, RegKey* result) = 0;
    // Creates missing keys along the way.
    virtual long CreateKey(RegKey key, const std::string& subKey, RegKey* result) = 0;
    // Names compare without regard to case; "" is the key's default value.
    // With data == nullptr only type and size are reported. *size holds the
    // buffer size on entry and the data size on return; a short buffer gives
    // kRegMoreData. type may be nullptr.
    virtual long QueryValue(RegKey key, const std::string& name, std::uint32_t* type,
                            std::uint8_t* data, std::uint32_t* size) = 0;
    virtual long SetValue(RegKey key, const std::string& name, std::uint32_t type,
                          const std::uint8_t* data, std::uint32_t size) = 0;
    virtual long DeleteValue(RegKey key, const std::string& name) = 0;
    virtual long CloseKey(RegKey key) = 0;

    // The program's texts are UTF-8; the registry's ANSI side may use
    // another code page.
    virtual std::string ToAnsi(const std::string& text) const { return text; }
    virtual std::string FromAnsi(const std::string& bytes) const { return bytes; }
};

// The registry of the system the program runs on.
RegistryApi& NativeRegistry();

} // namespace sw
