/*
 * Answers system queries from public fields that a test sets, and logs what the code under test
 * does. Length checks, writes and removals share one map, so a file written earlier has a length
 * later and a removed one is gone. Paths are compared as exact strings, case included.
 */
#pragma once
// A system to steer: Windows-style paths, files in memory, folders that
// refuse writes, and every started command recorded.
#include "system/SystemApi.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sw::test {

class FakeSystem final : public SystemApi {
public:
    std::uint32_t major = 10, minor = 0;
    bool versionFails = false;
    std::map<std::string, std::string> env;
    std::map<std::string, std::string> files;
    std::set<std::string> readOnlyDirs;  // each ending in "\"
    std::string module = R"(C:\Apps\Drill\Silbenwerker.exe)";
    std::vector<std::string> commands, writes, removed;
    // Each start as a command line: the arguments, the last (the
    // file) in double quotes.
    std::function<void(const std::vector<std::string>& args)> onRun;

    bool QueryVersion(std::uint32_t* ma, std::uint32_t* mi) override
    {
        *ma = major;
        *mi = minor;
        return !versionFails;
    }
    std::optional<std::string> GetEnv(const std::string& name) override
    {
        auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::int64_t FileLength(const std::string& path) override
    {
        auto it = files.find(path);
        return it == files.end() ? -1 : std::int64_t(it->second.size());
    }
    std::string ModuleFileName() override { return module; }
    void RunAndWait(const std::vector<std::string>& args, int, const std::vector<std::string>&) override
    {
        std::string line;
        // The arguments reg, import, C:\a b.reg become reg import "C:\a b.reg", while a lone
        // argument stays unquoted.
        for (std::size_t i = 0; i < args.size(); ++i)
            line += (i ? " " : "") + (i + 1 == args.size() && i ? "\"" + args[i] + "\"" : args[i]);
        commands.push_back(line);
        // Runs after the command is logged, so the hook can change files as a tool would.
        if (onRun)
            onRun(args);
    }
    bool WriteFileAtomic(const std::string& path, const std::string& bytes) override
    {
        // Only the immediate folder counts: C:\Apps\x.reg looks up "C:\Apps\", not "C:\". A
        // refused write isn't logged.
        if (readOnlyDirs.count(path.substr(0, path.rfind('\\') + 1)))
            return false;
        files[path] = bytes;
        writes.push_back(path);
        return true;
    }
    bool RemoveFile(const std::string& path) override
    {
        // Logged even when no such file exists; read-only folders don't block removal.
        removed.push_back(path);
        return files.erase(path) > 0;
    }
    char Separator() const override { return '\\'; }
};

} // namespace sw::test
