/*
 * Carries out regsvr32 and reg import as plain calls on a hive storage. RunPackTool picks the tool
 * by args[0] and passes no output files, so the exit status is all that tells of a failure there.
 * RegSvr32Tool gets its text out of the pack file through PackRegistrationText, RegTool takes the
 * file as it is, and both hand the text to ImportRegText.
 */
#include "PackTools.h"

#include "system/PosixFiles.h"
#include "system/SystemApi.h"
#include "startup/PackStandIn.h"
#include "startup/SystemServices.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace sw {

namespace {

// The cast matters: tolower is undefined for a negative char, which a UTF-8 byte can be.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Hands code back so that a caller can print and return in one statement.
int Say(std::FILE* to, int code, const std::string& text)
{
    if (to)
        std::fprintf(to, "%s\n", text.c_str());
    return code;
}

} // namespace

int RegSvr32Tool(HiveStorage& hives, const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    bool unregister = false;
    std::string file;
    std::FILE* fail = err;
    // Captures fail by reference, so /s counts from where it stands: "/s a b" fails silently,
    // while "a b /s" still prints its error.
    auto failed = [&](int code, const std::string& text) { return Say(fail, code, "regsvr32: " + text); };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string low = Lower(args[i]);
        if (low == "/s" || low == "-s")
            out = fail = nullptr;
        else if (low == "/u" || low == "-u")
            unregister = true;
        else if (file.empty())
            file = args[i];
        else
            return failed(1, "one file only");
    }
    if (file.empty())
        return failed(1, "usage: regsvr32 [/s] [/u] FILE");

    char resolved[PATH_MAX];
    if (!realpath(file.c_str(), resolved))
        return failed(3, "cannot open " + file);
    const std::string path = resolved;
    // The resolved path is absolute, so a slash is found; dir keeps it, as in "/opt/pack/" for
    // "/opt/pack/a.ocx".
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    // As root, a pack file that another user could have placed, changed or
    // linked elsewhere is not registered: its text would go into root's
    // registry.
    if (RunningAsRoot() && !TrustedFolder(dir))
        return failed(3, "not registering " + file + ": its folder is writable by other users");
    const auto bytes = ReadFileCapped(file, kHiveMaxBytes);
    if (!bytes)
        return failed(3, "cannot read " + file + (RunningAsRoot() ? " as a file of root's own" : ""));

    SystemServices system(NativeSystem(), {});
    // The resolved path goes into the text, so the registration does not depend on the current
    // folder.
    const auto text = PackRegistrationText(*bytes, unregister, path, dir, system.SysDir());
    if (!text)
        return failed(4, path + " carries no registration data");
    if (ImportRegText(hives, *text) != kRegOk)
        return failed(5, (unregister ? "unregistering " : "registering ") + path +
                             " failed: the machine registry cannot be written (run as root)");
    return Say(out, 0, (unregister ? "Unregistered " : "Registered ") + path);
}

int RegTool(HiveStorage& hives, const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    if (args.size() != 3 || Lower(args[1]) != "import")
        return Say(err, 1, "usage: reg import FILE");
    // As root only a file of root's own, and never a FIFO or more than a hive holds.
    const auto bytes = ReadFileCapped(args[2], kHiveMaxBytes);
    if (!bytes)
        return Say(err, 1, "reg: cannot read " + args[2]);
    const long status = ImportRegText(hives, *bytes);
    if (status == kRegInvalidParameter)
        return Say(err, 1, "reg: " + args[2] + " is no registry-editor file");
    if (status != kRegOk)
        return Say(err, 1, "reg: error accessing the registry (" + std::to_string(status) + ")");
    return Say(out, 0, "reg: " + args[2] + " imported");
}

std::optional<int> RunPackTool(HiveStorage& hives, const std::vector<std::string>& args)
{
    if (args.empty())
        return std::nullopt;
    std::string name = Lower(args[0]);
    // "RegSvr32.exe" becomes "regsvr32". A folder in front is not removed, so "/usr/bin/reg"
    // matches no tool.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    if (name == "regsvr32")
        return RegSvr32Tool(hives, args, nullptr, nullptr);
    if (name == "reg")
        return RegTool(hives, args, nullptr, nullptr);
    // Only an unknown name ends here; a tool that ran and failed still returns its status.
    return std::nullopt;
}

} // namespace sw
