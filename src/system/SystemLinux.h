#pragma once
#include "SystemApi.h"

namespace sw {

// Linux: version 10.0; WINDIR defaults to the machine folder and OS to
// "Windows_NT"; processes start without a shell.
class LinuxSystem final : public SystemApi {
public:
    bool QueryVersion(std::uint32_t* major, std::uint32_t* minor) override;
    std::optional<std::string> GetEnv(const std::string& name) override;
    std::int64_t FileLength(const std::string& path) override;
    std::string ModuleFileName() override;
    void RunAndWait(const std::vector<std::string>& args, int windowStyle,
                    const std::vector<std::string>& searchDirs) override;
    bool WriteFileAtomic(const std::string& path, const std::string& bytes) override;
    bool RemoveFile(const std::string& path) override;
    char Separator() const override { return '/'; }
};

// The program's file: a name with "/" as it is; otherwise looked for in dirs
// only, by name without regard to case and without ".exe". "" if none.
std::string FindProgram(const std::string& program, const std::vector<std::string>& dirs);

} // namespace sw
