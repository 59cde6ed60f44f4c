// The registry-editor file reader of "reg import", on any file content,
// imported over hives that already hold something.
#include "FuzzSupport.h"
#include "platform/RegistryFile.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kMachine =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Classes\\TypeLib\\{D0D653FB}\\1.5\\0\\win32]\r\n"
    "@=\"C:\\\\Windows\\\\system32\\\\UniBoxVB12.ocx\"\r\n";
constexpr std::string_view kUser =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Quillmere]\r\n"
    "\"Text\"=\"OK\"\r\n\"Number\"=dword:00000007\r\n\"Bytes\"=hex:01,02,ff\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    sw::ParseRegText(raw, false);

    sw::MemoryHiveStorage storage;
    // Stored hives are always in the form the store writes.
    storage.text[sw::HiveId::Machine] =
        sw::SerializeHive(*sw::LoadHiveText(kMachine, sw::HiveId::Machine), sw::HiveId::Machine);
    storage.text[sw::HiveId::User] = sw::SerializeHive(*sw::LoadHiveText(kUser, sw::HiveId::User), sw::HiveId::User);
    const long status = sw::ImportRegText(storage, raw);
    SW_FUZZ_CHECK(status == sw::kRegOk || status == sw::kRegInvalidParameter);

    // What was stored loads back to the same hive: no load and save cycle
    // changes or drops anything.
    for (const auto& [hive, text] : storage.text) {
        const std::string again = sw::SerializeHive(*sw::LoadHiveText(text, hive), hive);
        SW_FUZZ_CHECK(again == text);
    }
    return 0;
}
