/*
 * Passes system calls through to a LinuxSystem it owns, except for two answers given here: the
 * program's own path, taken from the constructor, and the separator, a fixed slash. Writes,
 * removals and started commands are neither faked nor recorded on the way.
 */
#pragma once
// The Linux system as seen by a program at a path of the test's choosing.
#include "system/SystemLinux.h"

#include <string>
#include <utility>

namespace sw::test {

class ProgramAt final : public SystemApi {
public:
    explicit ProgramAt(std::string file) : file_(std::move(file)) {}
    bool QueryVersion(std::uint32_t* a, std::uint32_t* b) override { return real_.QueryVersion(a, b); }
    std::optional<std::string> GetEnv(const std::string& name) override { return real_.GetEnv(name); }
    std::int64_t FileLength(const std::string& path) override { return real_.FileLength(path); }
    // Returned exactly as given, with no check that such a file exists.
    std::string ModuleFileName() override { return file_; }
    void RunAndWait(const std::vector<std::string>& args, int style, const std::vector<std::string>& dirs) override
    {
        real_.RunAndWait(args, style, dirs);
    }
    bool WriteFileAtomic(const std::string& path, const std::string& bytes) override
    {
        return real_.WriteFileAtomic(path, bytes);
    }
    bool RemoveFile(const std::string& path) override { return real_.RemoveFile(path); }
    char Separator() const override { return '/'; }

private:
    LinuxSystem real_;
    std::string file_;
};

} // namespace sw::test
