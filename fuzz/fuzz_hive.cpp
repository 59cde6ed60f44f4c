// The hive loader, on any file content (built as fuzz_hive_deep: on the deep
// and long expansions of it, see Expand): what it keeps of a damaged file is stored and loaded again
// without losing or changing anything, within what a hive file may hold.
#include "FuzzSupport.h"
#include "system/RegistryFile.h"

#include <cstdint>
#include <string_view>

namespace {

bool SameKey(const sw::RegHiveKey& a, const sw::RegHiveKey& b)
{
    if (a.name != b.name || a.values.size() != b.values.size() || a.keys.size() != b.keys.size())
        return false;
    for (auto i = a.values.begin(), j = b.values.begin(); i != a.values.end(); ++i, ++j)
        if (i->first != j->first || i->second.first != j->second.first ||
            i->second.second.type != j->second.second.type || i->second.second.bytes != j->second.second.bytes)
            return false;
    for (auto i = a.keys.begin(), j = b.keys.begin(); i != a.keys.end(); ++i, ++j)
        if (i->first != j->first || !SameKey(*i->second, *j->second))
            return false;
    return true;
}

} // namespace

namespace {
void One(std::string_view raw, sw::HiveId hive);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    // One of the two hives per input, by its length: both take the same
    // reader and keep the keys under their own root, and the deep inputs
    // are slow enough once.
    const sw::HiveId hive = size % 2 ? sw::HiveId::User : sw::HiveId::Machine;
#ifdef SW_FUZZ_DEEP
    if (const auto expanded = sw::fuzz::Expand(raw))
        One(*expanded, hive);
#else
    One(raw, hive);
#endif
    return 0;
}

namespace {

void One(std::string_view raw, sw::HiveId hive)
{
    const auto loaded = sw::LoadHiveText(raw, hive);
    SW_FUZZ_CHECK(loaded != nullptr);
    const std::string once = sw::SerializeHive(*loaded, hive);
    // Whatever was kept can be stored again.
    SW_FUZZ_CHECK(once.size() <= sw::kHiveMaxBytes + 128);
    const auto again = sw::LoadHiveText(once, hive);
    SW_FUZZ_CHECK(SameKey(*loaded, *again));
    SW_FUZZ_CHECK(sw::SerializeHive(*again, hive) == once);
}

} // namespace
