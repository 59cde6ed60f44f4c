// The hive loader, on any file content: what it keeps of a damaged file is
// a hive that stores and loads again unchanged.
#include "FuzzSupport.h"
#include "platform/RegistryFile.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    for (sw::HiveId hive : {sw::HiveId::Machine, sw::HiveId::User}) {
        const auto root = sw::LoadHiveText(raw, hive);
        SW_FUZZ_CHECK(root != nullptr);
        const std::string once = sw::SerializeHive(*root, hive);
        const std::string twice = sw::SerializeHive(*sw::LoadHiveText(once, hive), hive);
        SW_FUZZ_CHECK(once == twice);
    }
    return 0;
}
