// The registry-editor file reader of "reg import", on any file content
// (built as fuzz_regfile_deep: on the deep and long expansions of it, see
// Expand), imported over hives that already
// hold something.
#include "FuzzSupport.h"
#include "system/RegistryFile.h"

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

namespace {
void One(std::string_view raw);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
#ifdef SW_FUZZ_DEEP
    if (const auto expanded = sw::fuzz::Expand(raw))
        One(*expanded);
#else
    One(raw);
#endif
    return 0;
}

namespace {

void One(std::string_view raw)
{
    // The reader without the header is the hive loader's, fuzzed there.
    sw::MemoryHiveStorage storage;
    // Stored hives are always in the form the store writes.
    storage.text[sw::HiveId::Machine] =
        sw::SerializeHive(*sw::LoadHiveText(kMachine, sw::HiveId::Machine), sw::HiveId::Machine);
    storage.text[sw::HiveId::User] = sw::SerializeHive(*sw::LoadHiveText(kUser, sw::HiveId::User), sw::HiveId::User);
    const long status = sw::ImportRegText(storage, raw);
    SW_FUZZ_CHECK(status == sw::kRegOk || status == sw::kRegInvalidParameter || status == sw::kRegOutOfMemory);

    // The file's last entry has its effect: nothing after it can undo it.
    const auto ops = sw::ParseRegText(raw, true);
    if (ops && !ops->empty() && status == sw::kRegOk) {
        const sw::RegOp& last = ops->back();
        std::string path;
        for (const std::string& part : last.path)
            path += (path.empty() ? "" : "\\") + part;
        sw::HiveRegistry reg(storage);
        sw::RegKey key = 0;
        const long opened = reg.OpenKey(last.root, path, &key);
        std::uint32_t type = 0, length = 0;
        const bool has = opened == sw::kRegOk && reg.QueryValue(key, last.name, &type, nullptr, &length) == sw::kRegOk;
        switch (last.kind) {
        case sw::RegOp::AddKey: SW_FUZZ_CHECK(opened == sw::kRegOk); break;
        case sw::RegOp::RemoveKey: SW_FUZZ_CHECK(last.path.empty() || opened != sw::kRegOk); break;
        case sw::RegOp::RemoveValue: SW_FUZZ_CHECK(!has); break;
        case sw::RegOp::SetValue: {
            SW_FUZZ_CHECK(has && type == last.data.type);
            std::string bytes(length, '\0');
            SW_FUZZ_CHECK(reg.QueryValue(key, last.name, &type, reinterpret_cast<std::uint8_t*>(bytes.data()),
                                         &length) == sw::kRegOk);
            SW_FUZZ_CHECK(bytes == last.data.bytes);
            break;
        }
        }
        if (opened == sw::kRegOk)
            reg.CloseKey(key);
    }

    // What was stored loads back to the same hive: no load and save cycle
    // changes or drops anything.
    for (const auto& [hive, text] : storage.text) {
        const std::string again = sw::SerializeHive(*sw::LoadHiveText(text, hive), hive);
        SW_FUZZ_CHECK(again == text);
    }
}

} // namespace
