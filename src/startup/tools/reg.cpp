// reg import FILE: applies a registry-editor file, deletion entries included.
#include "system/PosixFiles.h"
#include "system/RegistryFile.h"

#include <cctype>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string op = argc > 1 ? argv[1] : "";
    for (char& c : op)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (op != "IMPORT" || argc != 3) {
        std::fprintf(stderr, "usage: reg import FILE\n");
        return 1;
    }
    // As root only a file of root's own, and never a FIFO or more than a hive holds.
    const auto bytes = sw::ReadFileCapped(argv[2], sw::kHiveMaxBytes);
    if (!bytes) {
        std::fprintf(stderr, "reg: cannot read %s\n", argv[2]);
        return 1;
    }
    const long status = sw::ImportRegText(sw::NativeHiveStorage(), *bytes);
    if (status == sw::kRegInvalidParameter) {
        std::fprintf(stderr, "reg: %s is no registry-editor file\n", argv[2]);
        return 1;
    }
    if (status != sw::kRegOk) {
        std::fprintf(stderr, "reg: error accessing the registry (%ld)\n", status);
        return 1;
    }
    std::printf("reg: %s imported\n", argv[2]);
    return 0;
}
