/*
 * Answers the start-up's questions about version, files and folders through the SystemApi it was
 * given, and starts tools and writes files through the same object. The folder routines build on
 * each other: SysDir extends WinDir, ExeDir cuts ExeFile, and ShellWait hands ExeDir on as the one
 * folder for the tool. WinVersion, FileExist, ResToFile and RemoveFile turn an exception into a
 * plain failure value; the others let it reach the caller.
 */
#include "SystemServices.h"

#include "registry/Registry.h"

#include <stdexcept>

namespace sw {

float SystemServices::WinVersion()
{
    std::uint32_t major = 0, minor = 0;
    try {
        if (!api_.QueryVersion(&major, &minor))
            return 0.0f;
    } catch (...) {
        return 0.0f;
    }
    // Major 6 and minor 1 give the float nearest 6.1, which does not equal the double 6.1, so
    // compare with float constants.
    return static_cast<float>(double(major) + double(minor) / 10.0);
}

double SystemServices::FileExist(const std::string& path)
{
    try {
        if (path.empty())
            return -1;
        const std::int64_t n = api_.FileLength(path);
        // An empty file gives 0, so a test for existence must compare with -1 rather than with
        // zero.
        return n < 0 ? -1.0 : double(n);
    } catch (...) {
        return -1;
    }
}

std::string SystemServices::WinDir()
{
    const char sep = api_.Separator();
    std::string dir(TrimBlanks(api_.GetEnv("WINDIR").value_or("")));
    // The empty test also guards back(); without WINDIR the result is the bare separator.
    if (dir.empty() || dir.back() != sep)
        dir += sep;
    return dir;
}

std::string SystemServices::SysDir()
{
    std::string os(TrimBlanks(api_.GetEnv("OS").value_or("")));
    for (char& c : os)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return WinDir() + (os == "WINDOWS_NT" ? "System32" : "System") + api_.Separator();
}

std::string SystemServices::ExeFile()
{
    return api_.ModuleFileName();
}

std::string SystemServices::ExeDir()
{
    const std::string file = ExeFile();
    const auto at = file.rfind(api_.Separator());
    // The separator stays, so a file name can be appended directly.
    return at == std::string::npos ? std::string() : file.substr(0, at + 1);
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> args;
    std::string cur;
    bool inArg = false, quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts an argument by itself, so "" yields an empty one, while a"b c"d
            // yields the single argument ab cd.
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArg)
                args.push_back(cur);
            cur.clear();
            inArg = false;
        } else {
            cur += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(cur);
    return args;
}

void SystemServices::ShellWait(const std::string& commandLine, int windowStyle)
{
    ShellWait(SplitCommandLine(commandLine), windowStyle);
}

void SystemServices::ShellWait(const std::vector<std::string>& args, int windowStyle)
{
    // Only the program's own folder: a tool found in the system folder, on
    // PATH or in the current folder could be anybody's.
    api_.RunAndWait(args, windowStyle, {ExeDir()});
}

bool SystemServices::ResToFile(const std::string& resType, const std::string& resName,
                               const std::string& path)
{
    try {
        // A missing loader counts as a missing resource; a resource that is there but empty is
        // still written, as a file of no bytes.
        const auto bytes = resources_ ? resources_(resType, resName) : std::nullopt;
        return bytes && api_.WriteFileAtomic(path, *bytes);
    } catch (...) {
        return false;
    }
}

bool SystemServices::WriteTextFile(const std::string& path, const std::string& text)
{
    if (TrimBlanks(text).empty())
        return false;
    // The new file replaces the old one in one step, so a failed write
    // leaves the old file rather than none or half a one.
    if (!api_.WriteFileAtomic(path, api_.ToAnsi(text)))
        throw std::runtime_error("cannot write " + path);
    return true;
}

bool SystemServices::RemoveFile(const std::string& path)
{
    try {
        return api_.RemoveFile(path);
    } catch (...) {
        return false;
    }
}

} // namespace sw
