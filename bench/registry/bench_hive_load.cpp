// Loading hive files whose entries name long key paths again and again: a
// chain of keys 512 deep (each header one name longer, the file a hive with
// a value at every level makes), 2,000 values under a key 512 deep, and a
// plain hive of 2,000 keys two deep. The load as the hive does it, and the
// same entries applied one by one from the root. Prints the medians.
#include "MedianMs.h"
#include "system/RegistryFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace sw;

namespace {

const std::string kHead = "Windows Registry Editor Version 5.00\r\n\r\n";

std::size_t OneByOne(const std::string& text)
{
    RegHiveKey root;
    root.name = HiveRootName(HiveId::User);
    const auto ops = ParseRegText(text, false);
    for (const RegOp& op : *ops) {
        HiveId h;
        std::vector<std::string> prefix;
        if (HiveOfRoot(op.root, &h, &prefix) && h == HiveId::User)
            Apply(root, prefix, op);
    }
    return root.weight;
}

void Report(const char* what, const std::string& text)
{
    std::size_t weight = 0;
    const double load = bench::MedianMs([&] { weight = LoadHiveText(text, HiveId::User)->weight; });
    const double single = bench::MedianMs([&] { weight += OneByOne(text) * 0; });
    std::printf("%-34s %7.1f kB: load %7.2f ms, one by one %7.2f ms\n", what, text.size() / 1024.0, load, single);
}

} // namespace

int main()
{
    std::string chain = kHead, path = "HKEY_CURRENT_USER\\Software";
    for (int depth = 2; depth <= 512; ++depth)
        chain += "[" + (path += "\\Level") + "]\r\n\"v\"=dword:00000001\r\n\r\n";
    Report("chain of keys 512 deep", chain);

    std::string values = kHead + "[" + path + "]\r\n";
    for (int i = 0; i < 2000; ++i)
        values += "\"value" + std::to_string(i) + "\"=\"text\"\r\n";
    Report("2,000 values under a key 512 deep", values);

    std::string plain = kHead;
    for (int i = 0; i < 2000; ++i)
        plain += "[HKEY_CURRENT_USER\\Software\\Key" + std::to_string(i) + "]\r\n\"v\"=\"text\"\r\n\r\n";
    Report("2,000 keys two deep", plain);
    return 0;
}
