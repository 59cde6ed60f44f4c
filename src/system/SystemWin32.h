/*
 * Declares the Windows form of SystemApi, a class without data members that is used through the
 * interface it overrides.
 */
#pragma once
#include "SystemApi.h"

namespace sw {

// The platform's own calls; texts cross to it in its ANSI code page.
class Win32System final : public SystemApi {
public:
    bool QueryVersion(std::uint32_t* major, std::uint32_t* minor) override;
    std::optional<std::string> GetEnv(const std::string& name) override;
    std::int64_t FileLength(const std::string& path) override;
    std::string ModuleFileName() override;
    // Blocks until the started program ends; throws std::runtime_error if args is empty or the
    // program cannot be found or started.
    void RunAndWait(const std::vector<std::string>& args, int windowStyle,
                    const std::vector<std::string>& searchDirs) override;
    bool WriteFileAtomic(const std::string& path, const std::string& bytes) override;
    bool RemoveFile(const std::string& path) override;
    std::string ToAnsi(const std::string& text) const override;
    char Separator() const override { return '\\'; }
};

} // namespace sw
