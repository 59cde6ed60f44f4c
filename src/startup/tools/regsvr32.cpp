// regsvr32 [/s] [/u] FILE: registers a control-pack file machine-wide from
// the registration data it carries, or with /u removes its registration.
#include "system/PosixFiles.h"
#include "system/RegistryFile.h"
#include "system/SystemApi.h"
#include "startup/PackStandIn.h"
#include "startup/SystemServices.h"

#include <cstdio>
#include <string>

#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

int Fail(bool silent, int code, const std::string& text)
{
    if (!silent)
        std::fprintf(stderr, "regsvr32: %s\n", text.c_str());
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    bool silent = false, unregister = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string low = a;
        for (char& c : low)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (low == "/s" || low == "-s")
            silent = true;
        else if (low == "/u" || low == "-u")
            unregister = true;
        else if (file.empty())
            file = a;
        else
            return Fail(silent, 1, "one file only");
    }
    if (file.empty())
        return Fail(silent, 1, "usage: regsvr32 [/s] [/u] FILE");

    char resolved[PATH_MAX];
    if (!realpath(file.c_str(), resolved))
        return Fail(silent, 3, "cannot open " + file);
    const std::string path = resolved;
    // As root, a pack file that another user could have placed, changed or
    // linked elsewhere is not registered: its text would go into root's
    // registry.
    if (sw::RunningAsRoot() && !sw::TrustedFolder(path.substr(0, path.rfind('/') + 1)))
        return Fail(silent, 3, "not registering " + file + ": its folder is writable by other users");
    const auto bytes = sw::ReadFileCapped(file, sw::kHiveMaxBytes);
    if (!bytes)
        return Fail(silent, 3, "cannot read " + file + (sw::RunningAsRoot() ? " as a file of root's own" : ""));

    sw::SystemServices system(sw::NativeSystem(), {});
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    const auto text = sw::PackRegistrationText(*bytes, unregister, path, dir, system.SysDir());
    if (!text)
        return Fail(silent, 4, path + " carries no registration data");
    if (sw::ImportRegText(sw::NativeHiveStorage(), *text) != sw::kRegOk)
        return Fail(silent, 5, (unregister ? "unregistering " : "registering ") + path +
                                   " failed: the machine registry cannot be written (run as root)");
    if (!silent)
        std::printf("%s %s\n", unregister ? "Unregistered" : "Registered", path.c_str());
    return 0;
}
