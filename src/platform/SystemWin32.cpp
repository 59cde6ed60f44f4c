/*
 * Answers the same requests through the ANSI calls of the Windows API. Texts are UTF-8 on the
 * program's side: A() converts them on the way in and U() converts results on the way out, while
 * file contents pass through unchanged. Failures come back as false, -1 or an empty value; only
 * RunAndWait throws.
 */
#ifdef _WIN32
#include "SystemWin32.h"

#include "RegistryWin32.h"

#include <stdexcept>

#include <windows.h>

namespace sw {

namespace {
std::string A(const std::string& utf8) { return Win32Recode(utf8, CP_UTF8, CP_ACP); }
std::string U(const std::string& ansi) { return Win32Recode(ansi, CP_ACP, CP_UTF8); }
} // namespace

bool Win32System::QueryVersion(std::uint32_t* major, std::uint32_t* minor)
{
    OSVERSIONINFOA info{};
    // Windows tells the structure's version by this size and fails the call if it is not set.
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
    // With no buffer the call returns the size needed, including the NUL, so even an empty
    // variable gives 1 and 0 means failure.
    const DWORD len = GetEnvironmentVariableA(n.c_str(), nullptr, 0);
    if (len == 0)
        return std::nullopt;
    std::string buf(len, '\0');
    const DWORD got = GetEnvironmentVariableA(n.c_str(), buf.data(), len);
    // On success got excludes the NUL and is below len. If the variable grew between the two
    // calls, got is the new size needed and the result is empty.
    buf.resize(got < len ? got : 0);
    return U(buf);
}

std::int64_t Win32System::FileLength(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExA(A(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    // The length comes in two 32-bit halves: high 1 and low 5 make 4294967301.
    return (std::int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Win32System::ModuleFileName()
{
    std::string buf(32767, '\0');
    const DWORD n = GetModuleFileNameA(GetModuleHandleA(nullptr), buf.data(), DWORD(buf.size()));
    buf.resize(n);
    return U(buf);
}

void Win32System::RunAndWait(const std::string& commandLine, int windowStyle,
                             const std::vector<std::string>& /*searchDirs*/)
{
    // CreateProcess looks in the program's folder, the system folders and PATH.
    std::string cmd = A(commandLine);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // Without this flag Windows ignores wShowWindow.
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = WORD(windowStyle);
    PROCESS_INFORMATION pi{};
    // The command line goes in as a writable buffer, which is why cmd is a copy of its own.
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        throw std::runtime_error("cannot start: " + commandLine);
    // Opened while pi.hProcess is still held: until that handle closes, the id cannot pass to
    // another process, even if the child has already ended.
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
    // The process id keeps two running copies of the program from sharing a temporary.
    const std::string tmp = target + ".~sw" + std::to_string(GetCurrentProcessId());
    HANDLE f = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = bytes.empty() || (WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    // The flush stands first so that it runs even after a failed write.
    ok = FlushFileBuffers(f) && ok;
    // The file was opened without sharing, so it must be closed before it can be moved or deleted.
    CloseHandle(f);
    // Without MOVEFILE_REPLACE_EXISTING the move fails as soon as the target exists.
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
