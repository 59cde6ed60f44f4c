#pragma once
#include "system/RegistryApi.h"
#include "system/Trim.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sw {

// What RegRead gives back: one of six kinds.
class RegValue {
public:
    enum class Kind { Empty, Boolean, Long, Text, TextList, ByteList };

    RegValue() = default;
    static RegValue Boolean(bool b) { return RegValue(b); }
    static RegValue Long(std::int32_t n) { return RegValue(n); }
    static RegValue Text(std::string s) { return RegValue(std::move(s)); }
    static RegValue TextList(std::vector<std::string> l) { return RegValue(std::move(l)); }
    static RegValue ByteList(std::vector<std::uint8_t> b) { return RegValue(std::move(b)); }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }

    // Each accessor gives the kind's default when the value is of another kind.
    bool boolean() const { return get<bool>(); }
    std::int32_t toLong() const { return get<std::int32_t>(); }
    std::string text() const { return get<std::string>(); }
    std::vector<std::string> textList() const { return get<std::vector<std::string>>(); }
    std::vector<std::uint8_t> byteList() const { return get<std::vector<std::uint8_t>>(); }

    // "Kind:content", for tests and diagnostics.
    std::string describe() const;

private:
    template <class T> explicit RegValue(T v) : v_(std::move(v)) {}
    template <class T> T get() const
    {
        const T* p = std::get_if<T>(&v_);
        return p ? *p : T{};
    }
    std::variant<std::monostate, bool, std::int32_t, std::string, std::vector<std::string>,
                 std::vector<std::uint8_t>>
        v_;
};

struct RegPath {
    RegKey root = 0;
    std::string keyPath;
    std::string valueName;
};

// Root name (any case, surrounding blanks ignored) to its key; 0 if unknown.
RegKey RegRoot(std::string_view name);
// "ROOT\key\path\value"; see the rules in Registry.cpp.
RegPath SplitRegPath(std::string_view path);
// Type of the value; 0 when it does not exist, -1 when the key cannot be opened.
long RegValueType(RegistryApi& api, RegKey root, const std::string& keyPath,
                  const std::string& valueName);
std::string StripNull(std::string_view text);
std::string StripTrailingNulls(std::string_view text);

// Mode 0 reads the value, mode 5 deletes it (Boolean result). Never throws.
RegValue RegRead(RegistryApi& api, std::string_view path, int mode = 0);
// Stores text as a string value, creating missing keys. Never throws.
void RegWrite(RegistryApi& api, std::string_view path, std::string_view text);

inline constexpr int kRegReadValue = 0;
inline constexpr int kRegDeleteValue = 5;

} // namespace sw
