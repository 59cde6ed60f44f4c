#pragma once
// The small system routines of the start-up: version, files, folders, the
// program's own path, starting a tool and waiting for it. No Qt.
#include "system/SystemApi.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sw {

// A resource's bytes by type and name (names without regard to case);
// nullopt when there is none.
using ResourceLoader =
    std::function<std::optional<std::string>(const std::string& type, const std::string& name)>;

// Splits a command line into program and arguments: blanks separate,
// double quotes group and are dropped, nothing else is special.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

class SystemServices {
public:
    SystemServices(SystemApi& api, ResourceLoader resources)
        : api_(api), resources_(std::move(resources))
    {
    }

    // Major + minor / 10 in single precision; 0 when the query fails.
    float WinVersion();
    // The file's length in bytes; -1 for no file, an empty path or no access.
    double FileExist(const std::string& path);
    // WINDIR without surrounding blanks, ending in the separator.
    std::string WinDir();
    // WinDir + "System32" for OS "Windows_NT" (any case), else + "System".
    std::string SysDir();
    std::string ExeFile();
    // ExeFile up to and including its last separator; "" without one.
    std::string ExeDir();
    // Starts the command line and waits for its end. Throws when it cannot start.
    void ShellWait(const std::string& commandLine, int windowStyle);
    // The same with each argument as it is, so that no path is split or
    // loses its quotes. The program is taken from the program's own folder.
    void ShellWait(const std::vector<std::string>& args, int windowStyle);
    // Writes a resource's bytes to path; false on any failure (no file then).
    bool ResToFile(const std::string& resType, const std::string& resName, const std::string& path);
    // Writes text in the platform's code page; false for blank text (nothing
    // touched). Throws when the file cannot be written; the old file stays then.
    bool WriteTextFile(const std::string& path, const std::string& text);
    // Deletes a file; false on failure.
    bool RemoveFile(const std::string& path);

    SystemApi& api() { return api_; }
    const ResourceLoader& resources() const { return resources_; }

private:
    SystemApi& api_;
    ResourceLoader resources_;
};

} // namespace sw
