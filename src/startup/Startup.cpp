/*
 * Checks at program start that the system is recent enough and that both control-pack files are
 * registered, installing them where needed. Main runs CheckSystem, which either ends the start
 * with a message or goes on to InstallControlPack; the main window loads only if neither ended_
 * nor StartAborted is set. Step swallows what its action throws, so the outcome is judged by
 * reading registry and files again. RunMain connects this to the real registry and, outside
 * Windows, to the in-process tools and a batch of registry writes.
 */
#include "Startup.h"

#include "chart/KanaChart.h"
#include "platform/Dialogs.h"
#include "platform/ResourceStore.h"
#include "registry/Registry.h"

#include <QString>

#ifndef _WIN32
#include "startup/PackTools.h"
#endif

namespace sw {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kLayoutPath =
    R"(HKLM\SYSTEM\CurrentControlSet\Control\Keyboard Layouts\00000411\Layout Text)";
constexpr const char* kProbePath = R"(HKLM\Software\Classes\.!Check)";

// Puts breaks between the lines and none after the last; a caller that wants one there adds kCrLf
// itself.
std::string JoinLines(std::initializer_list<const char*> lines)
{
    std::string s;
    for (const char* l : lines) {
        if (!s.empty() || l != *lines.begin())
            s += kCrLf;
        s += l;
    }
    return s;
}

// A failing step is skipped; the next one runs.
template <class F> void Step(F&& f)
{
    // Results leave f through captured variables, so after a throw the caller goes on with the
    // value set beforehand.
    try {
        f();
    } catch (...) {
    }
}

// As the quoted strings of a registration file carry it.
std::string Doubled(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '"')
            out += '\\';
        out += c;
        if (c == '\\')
            out += '\\';
    }
    return out;
}

// Goes through text once and does not search what it has inserted. Only A to Z are folded, so the
// bytes of UTF-8 letters must match exactly. what must not be empty, or i would never advance.
std::string ReplaceNoCase(const std::string& text, const std::string& what, const std::string& with)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        bool match = i + what.size() <= text.size();
        for (std::size_t k = 0; match && k < what.size(); ++k)
            match = lower(text[i + k]) == lower(what[k]);
        if (match) {
            out += with;
            i += what.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace

// Each entry gives the pack file, the resources that register and unregister it, and the
// machine-wide and per-user registry values that name the registered file. InstallControlPack uses
// one index for all of them and loops over exactly two entries.
const PackFile kPackFiles[2] = {
    {"UniBox10.ocx", "UniBox10.reg", "UniBox10u.reg",
     R"(HKLM\Software\Classes\TypeLib\{D0D653FB-B36F-4918-9648-3C495E456DC4}\1.5\0\win32\)",
     R"(HKCU\Software\Classes\TypeLib\{D0D653FB-B36F-4918-9648-3C495E456DC4}\1.5\0\win32\)"},
    {"UniBoxVB12.ocx", "UniBoxVB12.reg", "UniBoxVB12u.reg",
     R"(HKLM\Software\Classes\TypeLib\{136D2CC3-09C1-4AA1-BA3F-05B334593304}\2.6\0\win32\)",
     R"(HKCU\Software\Classes\TypeLib\{136D2CC3-09C1-4AA1-BA3F-05B334593304}\2.6\0\win32\)"},
};

std::string VersionMessage()
{
    return JoinLines({
               "  Fehler:      Silbenwerker konnte nicht gestartet werden!  ",
               "  Ursache:   Ihre Windows Version ist zu alt.  ",
               "",
               "  Sie benötigen zur Ausführung des Programmes mind.  ",
               "  Windows XP,  Vista,  7,  8,  8.1  oder  neuer.  ",
               "",
               "  Ältere Versionen von Windows können die japanischen  ",
               "  Schriftzeichen leider nicht darstellen. Unter Windows XP  ",
               "  muß außerdem die Unterstützung für Ostasiatische  ",
               "  Sprachen installiert sein.  ",
           }) +
           kCrLf;
}

std::string LanguageMessage()
{
    return JoinLines({
               "  Fehler:      Silbenwerker konnte nicht gestartet werden!  ",
               "  Ursache:   Japanische Sprachunterstützung nicht installiert.  ",
               "",
               "  Lösung:     Installieren der Sprachunterstützung.  ",
               "  Hinweis:    Sie Benötigen dazu die Windows CD!  ",
               "",
               "  1. Rufen Sie die \"Regions- und Sprachoptionen\" in der  ",
               "      Systemsteuerung auf und klicken Sie auf \"Sprachen\".  ",
               "",
               "  2. Setzen Sie einen Haken bei \"Dateien für ostasiatische  ",
               "      Sprachen installieren\" und anschließend auf OK klicken.  ",
               "",
               "  Windows installiert dann die Sprachunterstützung und  ",
               "  nach einem Neustart steht Japanisch zur verfügung.  ",
           }) +
           kCrLf;
}

std::string InstallFailedMessage()
{
    return JoinLines({
        "  Fehler:      Die Unicode-Toolbox konnte nicht installiert werden!  ",
        "  Ursache:   Fehlende Administator-Rechte.  ",
        "",
        "  Die Toolbox wird zur Darstellung der japanischen Zeichen  ",
        "  benötigt. Bitte führen Sie das Programm einmalig als  ",
        "  Administator aus, damit die Installation klappt.  ",
        "",
        "  Vielen Dank! ",
    });
}

std::string ReplacePlaceholders(std::string text, const std::string& file, const std::string& dir,
                                const std::string& sys)
{
    text = ReplaceNoCase(text, "%FILE%", Doubled(file));
    text = ReplaceNoCase(text, "%DIR%", Doubled(dir));
    return ReplaceNoCase(text, "%SYS%", Doubled(sys));
}

bool Registrable(const std::string& path)
{
    return path.find_first_of("\r\n") == std::string::npos;
}

Startup::Startup(RegistryApi& registry, SystemServices& system, Dialogs& dialogs,
                 std::function<void()> endProgram)
    : reg_(registry), sys_(system), dialogs_(dialogs), endProgram_(std::move(endProgram))
{
}

void Startup::End()
{
    // Set first and apart from the callback: endProgram_ may be empty or may return, and Main then
    // still has to stop.
    ended_ = true;
    if (endProgram_)
        endProgram_();
}

void Startup::Settle()
{
    if (settle_)
        Step(settle_);
}

void Startup::Message(const std::string& text, const std::string& title)
{
    // The box may stay open for long, so pending work is finished before it appears.
    Settle();
    Step([&] {
        dialogs_.MsgBox(QString::fromStdString(text), QString::fromStdString(title), MsgIcon::Critical,
                        MsgButtons::Ok, MsgResult::Ok);
    });
}

bool Startup::Present(const std::string& path)
{
    // An empty path, as a missing registry value gives, counts as absent without asking the file
    // system.
    return !path.empty() && sys_.FileExist(path) >= 1;
}

void Startup::Run(std::vector<std::string> args, const std::string& file)
{
    // The path as its own argument: no quote or blank in it can split it.
    args.push_back(file);
    Step([&] {
        // A true answer means the tool took the command, whatever its exit status. Only otherwise
        // is a process started, after Settle, so that it finds the pending work done. If runTool_
        // throws, Step ends here and no process is started.
        if (!runTool_ || !runTool_(args)) {
            Settle();
            sys_.ShellWait(args, 0);
        }
    });
}

void Startup::Main(const std::function<void()>& loadMainWindow)
{
    CheckSystem();
    // Comes before the test below, so pending work is also finished when the start ends here.
    Settle();
    if (ended_ || flags.StartAborted)
        return;
    if (loadMainWindow)
        loadMainWindow();
}

void Startup::CheckSystem()
{
    std::string layout;
    Step([&] { layout = RegRead(reg_, kLayoutPath).text(); });
    // If the version cannot be read, v stays 0 and the system is treated as too old.
    float v = 0.0f;
    Step([&] { v = sys_.WinVersion(); });
    if (v < 5.1f) {
        Message(VersionMessage(), kCheckTitle);
        End();
        return;
    }
    // Between 5.1 and 6.0 the Japanese keyboard layout entry must hold text; a failed read counts
    // as empty. From 6.0 on the entry plays no part.
    if (v < 6.0f && TrimBlanks(layout).empty()) {
        Message(LanguageMessage(), kCheckTitle);
        End();
        return;
    }
    InstallControlPack();
}

void Startup::InstallControlPack()
{
    // Tests for machine-wide write access by writing a value, reading it back and deleting it. The
    // flag is set last, so a throw in any of the three calls leaves it unset.
    Step([&] {
        RegWrite(reg_, kProbePath, "OK");
        const RegValue probe = RegRead(reg_, kProbePath);
        if (probe.kind() == RegValue::Kind::Text && probe.text() == "OK") {
            RegRead(reg_, kProbePath, kRegDeleteValue);
            flags.AdminRights = true;
        }
    });
    // File names are appended directly to both, so each has to end in its path separator.
    std::string D, S;
    Step([&] { D = sys_.ExeDir(); });
    Step([&] { S = sys_.SysDir(); });
    auto read = [&](const char* path) {
        std::string v;
        Step([&] { v = RegRead(reg_, path).text(); });
        return v;
    };

    if (flags.AdminRights) {
        // Both values are read before the loop, so registering the first file cannot change what
        // is decided for the second.
        const std::string m[2] = {read(kPackFiles[0].machineValue), read(kPackFiles[1].machineValue)};
        for (int i = 0; i < 2; ++i) {
            if (Present(m[i]))
                continue;
            const std::string F = S + kPackFiles[i].file;
            // A file already in the system folder is registered as it is; the resource is written
            // only when there is none.
            if (!Present(F))
                Step([&] { sys_.ResToFile("OCX", kPackFiles[i].file, F); });
            if (Present(F)) {
                // Unregistering has to come first; in the other order the file would end up
                // unregistered.
                Run({"RegSvr32.exe", "/s", "/u"}, F);
                Run({"RegSvr32.exe", "/s"}, F);
            }
        }
        // Only the entries are looked at here, not the files they name.
        if (read(kPackFiles[0].machineValue).empty() || read(kPackFiles[1].machineValue).empty())
            flags.StartAborted = true;
    } else {
        // Both files must be there for the whole machine. If only one is, both go through the
        // per-user registration below.
        if (Present(read(kPackFiles[0].machineValue)) && Present(read(kPackFiles[1].machineValue))) {
            flags.MachinePackFound = true;
        } else {
            const std::string u[2] = {read(kPackFiles[0].userValue), read(kPackFiles[1].userValue)};
            auto import = [&](const std::string& file) {
                Run({"REG.EXE", "IMPORT"}, file);
                // A temporary file never outlives its import, also a failed one.
                sys_.RemoveFile(file);
            };
            for (int i = 0; i < 2; ++i) {
                // Unregisters only an entry whose file is gone. Without an entry there is nothing
                // to remove, and an entry whose file exists is left for the next loop to write
                // again.
                if (u[i].empty() || Present(u[i]))
                    continue;
                const std::string file = D + kPackFiles[i].unregFile;
                bool written = false;
                Step([&] { written = sys_.ResToFile("REG", kPackFiles[i].unregFile, file); });
                if (written)
                    import(file);
            }
            // Does not look at u: each run through this branch registers both files again, under
            // the paths of the current program folder.
            for (int i = 0; i < 2; ++i) {
                const std::string L = D + kPackFiles[i].file;
                if (!Present(L))
                    Step([&] { sys_.ResToFile("OCX", kPackFiles[i].file, L); });
                if (!Present(L))
                    continue;
                // Unlike the unregister text, which is copied out unchanged, this one is a
                // template whose placeholders are filled in before it is written.
                const std::string file = D + kPackFiles[i].regFile;
                Step([&] {
                    // A line break in a path would add lines of its own to the
                    // registration: such a folder gets none.
                    if (!Registrable(L) || !Registrable(D) || !Registrable(S))
                        return;
                    std::string text;
                    if (sys_.resources())
                        text = sys_.resources()("REG", kPackFiles[i].regFile).value_or("");
                    sys_.WriteTextFile(file, ReplacePlaceholders(text, L, D, S));
                });
                // The step above may have returned early or thrown, so the file itself decides
                // whether there is something to import.
                if (Present(file))
                    import(file);
            }
            // Reads the values anew, since u dates from before the imports. Here the files must
            // exist too, not just the entries.
            if (!Present(read(kPackFiles[0].userValue)) || !Present(read(kPackFiles[1].userValue)))
                flags.StartAborted = true;
        }
    }
    // End is not called on this path; Main stops because StartAborted is set.
    if (flags.StartAborted)
        Message(InstallFailedMessage(), kInstallTitle);
}

int RunMain(Dialogs& dialogs, const ResourceStore& resources,
            const std::function<int(const StartupFlags&)>& loadMainWindow)
{
    SystemServices system(NativeSystem(), [&resources](const std::string& type, const std::string& name)
                              -> std::optional<std::string> {
        std::string bytes = ResourceText(resources, QString::fromStdString(type), QString::fromStdString(name));
        // A resource without bytes is reported as missing, so callers have one case to handle
        // instead of two.
        if (bytes.empty())
            return std::nullopt;
        return bytes;
    });
    Startup startup(NativeRegistry(), system, dialogs);
#ifndef _WIN32
    // Our own tools, without a process of their own for each step.
    startup.RunToolsWith(
        [](const std::vector<std::string>& args) { return RunPackTool(NativeHiveStorage(), args).has_value(); });
    // The checks' many small registry steps are stored as one write per hive.
    NativeHiveStorage().BeginBatch();
    // The batch is ended through this callback, not at the end of RunMain, because the main window
    // runs inside Main and the writes must not wait for it to close.
    startup.BeforeWaiting([] { NativeHiveStorage().EndBatch(); });
#endif
    // Stays 0 when Main stops before loading the main window.
    int result = 0;
    startup.Main([&] { result = loadMainWindow(startup.flags); });
    return result;
}

} // namespace sw
