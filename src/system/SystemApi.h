#pragma once
// What the start-up's system routines ask of the operating system. No Qt:
// the Windows form is also built on its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sw {

class SystemApi {
public:
    virtual ~SystemApi() = default;

    // Major and minor version of the platform; false when the query fails.
    virtual bool QueryVersion(std::uint32_t* major, std::uint32_t* minor) = 0;
    // An environment variable; nullopt when unset.
    virtual std::optional<std::string> GetEnv(const std::string& name) = 0;
    // Length of a file; -1 for anything that is no readable file.
    virtual std::int64_t FileLength(const std::string& path) = 0;
    // Full path of the running program.
    virtual std::string ModuleFileName() = 0;
    // Starts a program with its arguments, each handed over as it is (no
    // command line to split), and returns when the process has ended. A
    // program named without a folder is taken from searchDirs only (on
    // Windows then from the system folder), never from PATH or the current
    // folder. What it prints goes nowhere. Throws std::runtime_error when it
    // cannot be started.
    virtual void RunAndWait(const std::vector<std::string>& args, int windowStyle,
                            const std::vector<std::string>& searchDirs) = 0;
    // Replaces the file's content as one step: on failure the old file, or
    // none, is left. False on failure. Not flushed to the disk: what the
    // start-up writes this way it writes again when it finds it missing.
    virtual bool WriteFileAtomic(const std::string& path, const std::string& bytes) = 0;
    virtual bool RemoveFile(const std::string& path) = 0;
    // UTF-8 to the platform's single-byte code page.
    virtual std::string ToAnsi(const std::string& text) const { return text; }
    virtual char Separator() const = 0;
};

// The running system.
SystemApi& NativeSystem();

} // namespace sw
