#pragma once
// Program entry: the environment checks and the installation of the control
// pack, before any window exists.
#include "StartupFlags.h"
#include "SystemServices.h"
#include "system/RegistryApi.h"

#include <functional>
#include <string>
#include <vector>

class QString;

namespace sw {

class Dialogs;
class ResourceStore;

class Startup {
public:
    // endProgram ends the program at once; it may return (tests), the
    // start-up then goes no further.
    Startup(RegistryApi& registry, SystemServices& system, Dialogs& dialogs,
            std::function<void()> endProgram = {});

    // CheckSystem, then loadMainWindow unless the start was ended or aborted.
    void Main(const std::function<void()>& loadMainWindow);
    void CheckSystem();
    void InstallControlPack();

    // Runs a tool of the pack installation in-process when it returns true;
    // else (and without it) the tool is started and waited for.
    using ToolRunner = std::function<bool(const std::vector<std::string>& args)>;
    void RunToolsWith(ToolRunner runner) { runTool_ = std::move(runner); }
    // Called before the start-up waits on the user, a started tool or the
    // window, so that what the checks' writes hold back is stored by then.
    void BeforeWaiting(std::function<void()> settle) { settle_ = std::move(settle); }

    StartupFlags flags;
    bool ended() const { return ended_; }

private:
    void End();
    void Message(const std::string& text, const std::string& title);
    bool Present(const std::string& path);
    void Run(std::vector<std::string> args, const std::string& file);
    void Settle();

    RegistryApi& reg_;
    SystemServices& sys_;
    Dialogs& dialogs_;
    std::function<void()> endProgram_;
    ToolRunner runTool_;
    std::function<void()> settle_;
    bool ended_ = false;
};

// The messages, exactly as shown.
std::string VersionMessage();
std::string LanguageMessage();
std::string InstallFailedMessage();
inline const char* kCheckTitle = " Silbenwerker  Fehler";
inline const char* kInstallTitle = " Silbenwerker - Fehler:";

// Each placeholder replaced, letters compared without regard to case, by its
// text with every backslash doubled and every double quote escaped.
std::string ReplacePlaceholders(std::string text, const std::string& file, const std::string& dir,
                                const std::string& sys);
// False for a path with a line break: no registration text can carry it.
bool Registrable(const std::string& path);

// The start-up on the running system, for main(): checks, installs the pack
// and, unless the start was ended, calls loadMainWindow with the flags and
// returns its result; 0 otherwise.
int RunMain(Dialogs& dialogs, const ResourceStore& resources,
            const std::function<int(const StartupFlags&)>& loadMainWindow);

// Registry paths of the pack's type-library registrations.
struct PackFile {
    const char* file;
    const char* regFile;
    const char* unregFile;
    const char* machineValue;
    const char* userValue;
};
extern const PackFile kPackFiles[2];

} // namespace sw
