/*
 * Answers the program's system requests wherever _WIN32 is not defined: version, environment, file
 * lengths, its own path, running programs, writing and removing files. RunAndWait splits its text
 * with SplitCommandLine, hands the first word to FindProgram and spawns the path that comes back.
 * That search ignores case and an ".exe" ending, so a command line written for Windows can start a
 * Linux file. Failures come back as false, -1 or an empty value; only RunAndWait throws.
 */
#ifndef _WIN32
#include "SystemLinux.h"

#include "RegistryFile.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; RunAndWait passes it on so the child gets the same
// environment.
extern char** environ;

namespace sw {

namespace {

// Changes A to Z alone, whatever the locale; the bytes of UTF-8 letters stay, so "Ü" and "ü"
// remain different names.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Expects wanted in lower case and without ".exe", as FindProgram prepares it. Where several names
// match, the first executable one in directory order wins.
std::string FindInDir(const std::string& dir, const std::string& wanted)
{
    if (dir.empty())
        return {};
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return {};
    std::string found;
    while (const dirent* e = ::readdir(d)) {
        std::string name = Lower(e->d_name);
        if (name.size() > 4 && name.ends_with(".exe"))
            name.resize(name.size() - 4);
        if (name == wanted) {
            const std::string path = dir + (dir.back() == '/' ? "" : "/") + e->d_name;
            // A match that cannot be run, such as a folder of that name, does not end the scan.
            if (IsExecutableFile(path)) {
                found = path;
                break;
            }
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

// Quotes group blanks and are dropped; they may open in the middle of a word, and a backslash is
// an ordinary character. So a "b c"d "" gives three arguments: a, b cd and an empty one. An
// unclosed quote runs to the end of the text.
std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> args;
    std::string cur;
    bool inArg = false, quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            // Set by the quote itself, so that "" counts as an argument although cur stays empty.
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArg)
                args.push_back(cur);
            cur.clear();
            inArg = false;
        } else {
            cur += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(cur);
    return args;
}

std::string FindProgram(const std::string& program, const std::vector<std::string>& dirs)
{
    if (program.empty())
        return {};
    // A name with a slash is a path: it is taken exactly as written, with no search and no change
    // of case.
    if (program.find('/') != std::string::npos)
        return IsExecutableFile(program) ? program : std::string();
    std::string wanted = Lower(program);
    if (wanted.size() > 4 && wanted.ends_with(".exe"))
        wanted.resize(wanted.size() - 4);
    // The caller's folders come before those of PATH and so win.
    std::vector<std::string> all = dirs;
    if (const char* path = std::getenv("PATH")) {
        std::string p = path;
        for (std::size_t start = 0; start <= p.size();) {
            std::size_t end = p.find(':', start);
            if (end == std::string::npos)
                end = p.size();
            // Empty PATH entries are skipped: "/a::/b" adds /a and /b, not the current folder.
            if (end > start)
                all.push_back(p.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const auto& dir : all)
        if (std::string f = FindInDir(dir, wanted); !f.empty())
            return f;
    return {};
}

bool LinuxSystem::QueryVersion(std::uint32_t* major, std::uint32_t* minor)
{
    *major = 10;
    *minor = 0;
    return true;
}

std::optional<std::string> LinuxSystem::GetEnv(const std::string& name)
{
    if (const char* v = std::getenv(name.c_str()))
        return std::string(v);
    const std::string upper = [&] {
        std::string s = name;
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return s;
    }();
    if (upper == "WINDIR")
        return MachineDir();
    if (upper == "OS")
        return std::string("Windows_NT");
    return std::nullopt;
}

std::int64_t LinuxSystem::FileLength(const std::string& path)
{
    struct stat st {};
    // -1 keeps a missing file or a folder apart from an empty file, whose length is 0.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::string LinuxSystem::ModuleFileName()
{
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0)
        return {};
    // readlink() writes no terminating NUL; its return value is the only length there is.
    buf.resize(std::size_t(n));
    return buf;
}

void LinuxSystem::RunAndWait(const std::string& commandLine, int /*windowStyle*/,
                             const std::vector<std::string>& searchDirs)
{
    const std::vector<std::string> args = SplitCommandLine(commandLine);
    if (args.empty())
        throw std::runtime_error("empty command line");
    const std::string program = FindProgram(args[0], searchDirs);
    if (program.empty())
        throw std::runtime_error("program not found: " + args[0]);
    std::vector<char*> argv;
    // argv only borrows its pointers: program and args must stay unchanged until posix_spawn() has
    // returned.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < args.size(); ++i)
        argv.push_back(const_cast<char*>(args[i].c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int e = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ); e != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR waits again. The
    // child's exit status is not passed on.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool LinuxSystem::WriteFileAtomic(const std::string& path, const std::string& bytes)
{
    if (path.empty() || path.back() == '/')
        return false;
    // The temporary lies beside the target because rename() cannot cross file systems.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // The mask can only be read by setting it, hence the second call. mkstemp() creates the file
    // as 0600; with a mask of 022 it becomes 0644, like any newly created file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // write() may take only part of the bytes, so the loop goes on from done; a return of 0
        // counts as failure, or it could loop forever.
        ok = n > 0;
        done += ok ? std::size_t(n) : 0;
    }
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

bool LinuxSystem::RemoveFile(const std::string& path)
{
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

SystemApi& NativeSystem()
{
    static LinuxSystem system;
    return system;
}

} // namespace sw
#endif
