/*
 * Turns the name of a root key into its RegKey by walking one table, whose flags decide which
 * names each kind of reader may use. HKU, for example, gives kHkeyUsers to an editor file but 0 to
 * the library; with HKPD it is the other way round, as only the library knows it.
 */
#include "RootNames.h"

#include <cctype>

namespace sw {

namespace {

struct RootName {
    std::string_view name, shortName;
    RegKey key;
    bool shortForLibrary;  // else only an editor file knows the short name
    // When false, an editor file knows neither the long nor the short name.
    bool inEditorFiles;
};

constexpr RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", kHkeyClassesRoot, true, true},
    {"HKEY_CURRENT_USER", "HKCU", kHkeyCurrentUser, true, true},
    {"HKEY_LOCAL_MACHINE", "HKLM", kHkeyLocalMachine, true, true},
    {"HKEY_USERS", "HKU", kHkeyUsers, false, true},
    {"HKEY_PERFORMANCE_DATA", "HKPD", kHkeyPerformanceData, true, false},
    {"HKEY_CURRENT_CONFIG", "HKCC", kHkeyCurrentConfig, false, true},
    {"HKEY_DYN_DATA", "HKDD", kHkeyDynData, true, false},
};

bool SameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: toupper is undefined for negative char values other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

RegKey RootOfName(std::string_view name, RootReader reader)
{
    const bool file = reader == RootReader::EditorFile;
    for (const RootName& r : kRoots) {
        if (file && !r.inEditorFiles)
            continue;
        if (SameNoCase(name, r.name) || ((file || r.shortForLibrary) && SameNoCase(name, r.shortName)))
            return r.key;
    }
    return 0;
}

} // namespace sw
