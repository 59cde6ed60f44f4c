/*
 * Passes registry calls on to the Windows ANSI functions and hands their status codes back
 * unchanged. Key handles cross through ToHkey on the way in and FromHkey on the way out, so
 * callers see predefined roots under their RegKey numbers. The calls do not convert names or data;
 * ToAnsi and FromAnsi do that separately through Win32Recode.
 */
#ifdef _WIN32
#include "RegistryWin32.h"

#include <windows.h>

namespace sw {

namespace {

// Predefined keys are sign-extended on 64-bit Windows: map them by name.
HKEY ToHkey(RegKey key)
{
    switch (key) {
    case kHkeyClassesRoot: return HKEY_CLASSES_ROOT;
    case kHkeyCurrentUser: return HKEY_CURRENT_USER;
    case kHkeyLocalMachine: return HKEY_LOCAL_MACHINE;
    case kHkeyUsers: return HKEY_USERS;
    case kHkeyPerformanceData: return HKEY_PERFORMANCE_DATA;
    case kHkeyCurrentConfig: return HKEY_CURRENT_CONFIG;
    case kHkeyDynData: return HKEY_DYN_DATA;
    default: return reinterpret_cast<HKEY>(key);
    }
}

// Opening a root with an empty sub-key gives back the root's own handle; mapped to its RegKey
// number, it still passes IsRootKey.
RegKey FromHkey(HKEY h)
{
    for (RegKey k = kHkeyClassesRoot; k <= kHkeyDynData; ++k)
        if (ToHkey(k) == h)
            return k;
    return reinterpret_cast<RegKey>(h);
}

} // namespace

// Goes through UTF-16 in two steps, each asked for its length first. When a length comes back as
// 0, the text is returned unconverted.
std::string Win32Recode(const std::string& text, unsigned from, unsigned to)
{
    // The conversion functions treat a length of 0 as an error.
    if (text.empty())
        return text;
    const int wn = MultiByteToWideChar(from, 0, text.data(), int(text.size()), nullptr, 0);
    if (wn <= 0)
        return text;
    std::wstring w(std::size_t(wn), L'\0');
    MultiByteToWideChar(from, 0, text.data(), int(text.size()), w.data(), wn);
    // For a UTF-8 target the last two arguments must be null.
    const int n = WideCharToMultiByte(to, 0, w.data(), wn, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return text;
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(to, 0, w.data(), wn, out.data(), n, nullptr, nullptr);
    return out;
}

std::string Win32Registry::ToAnsi(const std::string& text) const
{
    return Win32Recode(text, CP_UTF8, CP_ACP);
}

std::string Win32Registry::FromAnsi(const std::string& bytes) const
{
    return Win32Recode(bytes, CP_ACP, CP_UTF8);
}

long Win32Registry::OpenKey(RegKey key, const std::string& subKey, RegKey* result)
{
    HKEY h = nullptr;
    const LONG r = RegOpenKeyA(ToHkey(key), subKey.c_str(), &h);
    if (r == ERROR_SUCCESS)
        *result = FromHkey(h);
    return r;
}

long Win32Registry::CreateKey(RegKey key, const std::string& subKey, RegKey* result)
{
    HKEY h = nullptr;
    const LONG r = RegCreateKeyA(ToHkey(key), subKey.c_str(), &h);
    if (r == ERROR_SUCCESS)
        *result = FromHkey(h);
    return r;
}

long Win32Registry::QueryValue(RegKey key, const std::string& name, std::uint32_t* type,
                               std::uint8_t* data, std::uint32_t* size)
{
    DWORD t = 0;
    DWORD s = size ? *size : 0;
    const LONG r = RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, &t, data, size ? &s : nullptr);
    if (type)
        *type = t;
    // Also written after ERROR_MORE_DATA, when s holds the size the buffer needs.
    if (size)
        *size = s;
    return r;
}

// For text types Windows expects size to count the terminating zero byte; none is added here.
long Win32Registry::SetValue(RegKey key, const std::string& name, std::uint32_t type,
                             const std::uint8_t* data, std::uint32_t size)
{
    return RegSetValueExA(ToHkey(key), name.c_str(), 0, type, data, size);
}

long Win32Registry::DeleteValue(RegKey key, const std::string& name)
{
    return RegDeleteValueA(ToHkey(key), name.c_str());
}

long Win32Registry::CloseKey(RegKey key)
{
    return RegCloseKey(ToHkey(key));
}

RegistryApi& NativeRegistry()
{
    static Win32Registry registry;
    return registry;
}

} // namespace sw
#endif
