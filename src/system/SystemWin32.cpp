/*
 * Carries out the SystemApi calls with the ANSI functions of Windows; on other platforms it
 * compiles to nothing. Callers pass and get UTF-8, which A and U recode on the way in and out.
 * RunAndWait reports failure by throwing, the file and query calls by their return value.
 * NativeSystem hands out one shared object, built on its first call.
 */
#ifdef _WIN32
#include "SystemWin32.h"

#include "RegistryWin32.h"

#include <cstdio>
#include <stdexcept>

#include <windows.h>

namespace sw {

namespace {
std::string A(const std::string& utf8) { return Win32Recode(utf8, CP_UTF8, CP_ACP); }
std::string U(const std::string& ansi) { return Win32Recode(ansi, CP_ACP, CP_UTF8); }

// One argument as the program's start-up code splits it again.
std::string QuoteArgument(const std::string& a)
{
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos)
        return a;
    std::string out = "\"";
    std::size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes escape only in front of a quote, so a run waits for the next character.
        // Before a quote it is doubled plus one, so one backslash becomes three; before anything
        // else it stays as it is.
        out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    // The closing quote comes next, so a run at the end is doubled to keep that quote closing.
    out.append(2 * slashes, '\\');
    return out + "\"";
}
} // namespace

bool Win32System::QueryVersion(std::uint32_t* major, std::uint32_t* minor)
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;  // 148 bytes
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&info))
        return false;
#pragma GCC diagnostic pop
    *major = info.dwMajorVersion;
    *minor = info.dwMinorVersion;
    return true;
}

std::optional<std::string> Win32System::GetEnv(const std::string& name)
{
    const std::string n = A(name);
    // Without a buffer the call gives the size needed, terminator included: 11 for C:\Windows,
    // where the second call returns 10. If the value has grown in between, got is not below len
    // and the result is empty.
    const DWORD len = GetEnvironmentVariableA(n.c_str(), nullptr, 0);
    if (len == 0)
        return std::nullopt;
    std::string buf(len, '\0');
    const DWORD got = GetEnvironmentVariableA(n.c_str(), buf.data(), len);
    buf.resize(got < len ? got : 0);
    return U(buf);
}

std::int64_t Win32System::FileLength(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExA(A(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return (std::int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Win32System::ModuleFileName()
{
    std::string buf(32767, '\0');
    const DWORD n = GetModuleFileNameA(GetModuleHandleA(nullptr), buf.data(), DWORD(buf.size()));
    buf.resize(n);
    return U(buf);
}

void Win32System::RunAndWait(const std::vector<std::string>& args, int windowStyle,
                             const std::vector<std::string>& searchDirs)
{
    if (args.empty())
        throw std::runtime_error("empty command line");
    // By full path: a bare name would make CreateProcess look in the current
    // folder first.
    std::string program = A(args[0]);
    // Only a name without folder or drive is looked up, in searchDirs in their order and then in
    // the system folder. No extension is added, so the name must match the file in full.
    if (program.find_first_of("\\/:") == std::string::npos) {
        std::vector<std::string> dirs;
        for (const auto& d : searchDirs)
            dirs.push_back(A(d));
        char sys[MAX_PATH];
        const UINT n = GetSystemDirectoryA(sys, MAX_PATH);
        if (n > 0 && n < MAX_PATH)
            dirs.push_back(std::string(sys, n));
        std::string found;
        for (std::string d : dirs) {
            if (d.empty())
                continue;
            if (d.back() != '\\' && d.back() != '/')
                d += '\\';
            const DWORD attr = GetFileAttributesA((d + program).c_str());
            if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY)) {
                found = d + program;
                break;
            }
        }
        if (found.empty())
            throw std::runtime_error("program not found: " + args[0]);
        program = found;
    }
    std::string cmd;
    for (std::size_t i = 0; i < args.size(); ++i)
        cmd += (i ? " " : "") + QuoteArgument(i ? A(args[i]) : program);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = WORD(windowStyle);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        throw std::runtime_error("cannot start: " + args[0]);
    // Opened while pi.hProcess still holds the process, so its id cannot have passed to another
    // one. If this fails, the call returns without waiting.
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pi.dwProcessId);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (h) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
}

bool Win32System::WriteFileAtomic(const std::string& path, const std::string& bytes)
{
    if (path.empty())
        return false;
    const std::string target = A(path);
    // A name nobody can have made ready for us, and CREATE_NEW so that a
    // file or link already there is never written through.
    static unsigned counter = 0;
    HANDLE f = INVALID_HANDLE_VALUE;
    std::string tmp;
    // Only a name already taken leads to another try, with the next counter value; a different
    // error ends the call at once.
    for (int attempt = 0; attempt < 100 && f == INVALID_HANDLE_VALUE; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".~sw%lx-%lx-%x", GetCurrentProcessId(), GetTickCount(), ++counter);
        // Beside the target, so that the final move is a rename within one folder.
        tmp = target + suffix;
        f = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = bytes.empty() || (WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    // The bytes are flushed before the move, so that the target's name does not come to stand for
    // unwritten data.
    ok = FlushFileBuffers(f) && ok;
    // The file was opened without sharing, so it must be closed before it can be moved or deleted.
    CloseHandle(f);
    ok = ok && MoveFileExA(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileA(tmp.c_str());
    return ok;
}

bool Win32System::RemoveFile(const std::string& path)
{
    return DeleteFileA(A(path).c_str()) != 0;
}

std::string Win32System::ToAnsi(const std::string& text) const
{
    return A(text);
}

SystemApi& NativeSystem()
{
    static Win32System system;
    return system;
}

} // namespace sw
#endif
