// The hive loader, on any file content: what it keeps of a damaged file is
// stored and loaded again without losing or changing anything.
#include "FuzzSupport.h"
#include "platform/RegistryFile.h"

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    for (sw::HiveId hive : {sw::HiveId::Machine, sw::HiveId::User}) {
        const auto loaded = sw::LoadHiveText(raw, hive);
        SW_FUZZ_CHECK(loaded != nullptr);
        const std::string once = sw::SerializeHive(*loaded, hive);
        const auto again = sw::LoadHiveText(once, hive);
        SW_FUZZ_CHECK(SameKey(*loaded, *again));
        SW_FUZZ_CHECK(sw::SerializeHive(*again, hive) == once);
    }
    return 0;
}
