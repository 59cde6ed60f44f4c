// The system routines on the platform's own calls; run under Wine.
#include "system/SystemWin32.h"
#include "startup/SystemServices.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

namespace {

int passed = 0, failed = 0;

// A failed check is printed and counted but does not stop the run, so the later checks and the
// clean-up between them still happen. main turns a nonzero failed count into exit code 1.
void Check(bool ok, const char* what, const std::string& detail = "")
{
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL %s %s\n", what, detail.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The program also serves as the tool that ShellWait starts: exactly two arguments, "child"
    // and a path, select that role.
    if (argc == 3 && std::strcmp(argv[1], "child") == 0) {
        // Started by ShellWait below: only writes late, so that the parent
        // finds the file only if it waited.
        Sleep(500);
        // The stream is a temporary and closes at the end of this statement, so the five bytes are
        // in the file before the process ends.
        std::ofstream(argv[2], std::ios::binary) << "child";
        return 0;
    }

    sw::Win32System api;
    sw::SystemServices s(api, [](const std::string& type, const std::string& name) -> std::optional<std::string> {
        // The length is passed because the data holds a zero byte: 4 + 1 + 5 = 10, where a plain C
        // string would stop after "pack".
        if (type == "OCX" && name == "UniBox10.ocx")
            return std::string("pack\0bytes", 10);
        return std::nullopt;
    });

    const float v = s.WinVersion();
    // Keep the f: 5.1f lies slightly below the double 5.1, so a version of exactly 5.1 would fail
    // against the double.
    Check(v >= 5.1f, "WinVersion", std::to_string(v));
    const std::string exe = s.ExeFile(), dir = s.ExeDir();
    Check(exe.size() > 4 && _stricmp(exe.c_str() + exe.size() - 4, ".exe") == 0, "ExeFile", exe);
    Check(!dir.empty() && dir.back() == '\\' && exe.rfind(dir, 0) == 0, "ExeDir", dir);
    const std::string win = s.WinDir(), sys = s.SysDir();
    Check(win.size() > 1 && win.back() == '\\', "WinDir", win);
    Check(sys.rfind(win, 0) == 0 && sys.back() == '\\', "SysDir", sys);
    Check(s.FileExist(sys + "kernel32.dll") > 0, "kernel32.dll in SysDir", sys);

    const std::string f = dir + "sw_text.reg";
    // FileExist is expected to give the size in bytes, or -1 for no file. A file left by an
    // interrupted run would fail this check.
    Check(s.FileExist(f) == -1, "FileExist missing");
    Check(s.FileExist("") == -1, "FileExist empty path");
    Check(s.FileExist(win) == -1, "FileExist folder");
    Check(s.WriteTextFile(f, "a longer first text") && s.FileExist(f) == 19, "WriteTextFile");
    Check(!s.WriteTextFile(f, "   ") && s.FileExist(f) == 19, "WriteTextFile blanks");
    // Three UTF-8 bytes go in and two arrive. The 2 also shows that nothing of the 19-byte text
    // remains.
    Check(s.WriteTextFile(f, "\xC3\x84x") && s.FileExist(f) == 2, "WriteTextFile ANSI");  // Ä is one byte
    bool threw = false;
    try {
        s.WriteTextFile(dir + "no\\such\\dir\\x.reg", "x");
    } catch (const std::exception&) {
        threw = true;
    }
    Check(threw, "WriteTextFile into a missing folder throws");
    Check(s.RemoveFile(f) && s.FileExist(f) == -1, "DeleteFile");

    const std::string o = dir + "UniBox10.ocx";
    Check(!s.ResToFile("OCX", "None.ocx", o) && s.FileExist(o) == -1, "ResToFile missing resource");
    Check(s.ResToFile("OCX", "UniBox10.ocx", o) && s.FileExist(o) == 10, "ResToFile");
    s.RemoveFile(o);

    const std::string out = dir + "sw_child.txt";
    s.ShellWait("\"" + exe + "\" child \"" + out + "\"", 0);
    Check(s.FileExist(out) == 5, "ShellWait waits for the process");
    s.RemoveFile(out);
    // The flag is still true from the folder test; without this reset the check below would pass
    // without a throw.
    threw = false;
    try {
        s.ShellWait("NoSuchTool.exe /x", 0);
    } catch (const std::exception&) {
        threw = true;
    }
    Check(threw, "ShellWait of a missing program throws");

    // A tool named without a folder comes from the program's folder or the
    // system folder, never from the current folder.
    const std::string own = dir + "sw_owntool.exe", cwd = dir + "sw_cwd\\";
    CreateDirectoryA(cwd.c_str(), nullptr);
    Check(CopyFileA(exe.c_str(), own.c_str(), FALSE) && CopyFileA(exe.c_str(), (cwd + "sw_cwdtool.exe").c_str(), FALSE),
          "copies of the program");
    // The file was removed after the last run, so finding it again proves that this call started
    // the copy.
    s.ShellWait(std::vector<std::string>{"sw_owntool.exe", "child", out}, 0);
    Check(s.FileExist(out) == 5, "a tool beside the program runs by its name");
    s.RemoveFile(out);
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    SetCurrentDirectoryA(cwd.c_str());
    threw = false;
    try {
        s.ShellWait("sw_cwdtool.exe child \"" + out + "\"", 0);
    } catch (const std::exception&) {
        threw = true;
    }
    // Leave the folder before cleaning up: Windows does not remove a folder that is a process's
    // current one.
    SetCurrentDirectoryA(before);
    // Both halves count: a copy that had been started would have written the file.
    Check(threw && s.FileExist(out) == -1, "a tool in the current folder is not run");
    s.RemoveFile(own);
    s.RemoveFile(cwd + "sw_cwdtool.exe");
    RemoveDirectoryA(cwd.c_str());

    // The temporary file beside a target: a file waiting at the name a
    // writer of this process could be expected to use is neither used nor
    // in the way.
    const std::string t = dir + "sw_target.txt";
    const std::string planted = t + ".~sw" + std::to_string(GetCurrentProcessId());
    std::ofstream(planted, std::ios::binary) << "planted";
    // Read-only, so that a writer opening this very name would fail.
    SetFileAttributesA(planted.c_str(), FILE_ATTRIBUTE_READONLY);
    Check(s.WriteTextFile(t, "new text") && s.FileExist(t) == 8, "WriteTextFile beside a planted file");
    Check(s.FileExist(planted) == 7, "the planted file stays as it was");
    // Windows refuses to delete a read-only file, so the attribute has to go first.
    SetFileAttributesA(planted.c_str(), FILE_ATTRIBUTE_NORMAL);
    s.RemoveFile(planted);
    s.RemoveFile(t);

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
