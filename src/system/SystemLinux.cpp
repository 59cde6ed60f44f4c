/*
 * Answers the start-up's system questions with POSIX calls and stands in for a few Windows facts,
 * such as the WINDIR and OS variables. RunAndWait has FindProgram turn a bare program name into a
 * path, matched without regard to case or an .exe ending, then spawns it and waits.
 * WriteFileAtomic builds the new content in a temporary file beside the target and renames it into
 * place once all of it is written.
 */
#ifndef _WIN32
#include "SystemLinux.h"

#include "PosixFiles.h"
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

// POSIX leaves this declaration to the program.
extern char** environ;

namespace sw {

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// X_OK also holds for folders that may be entered, hence the test for a regular file.
bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// wanted must already be lower case and without .exe, as FindProgram makes it. A matching name
// that is not executable does not end the search.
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
            // Uses the spelling on disk: the wanted name tool may find Tool.EXE.
            const std::string path = dir + (dir.back() == '/' ? "" : "/") + e->d_name;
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

std::string FindProgram(const std::string& program, const std::vector<std::string>& dirs)
{
    if (program.empty())
        return {};
    // A name with a slash is taken exactly as spelled, and dirs plays no part.
    if (program.find('/') != std::string::npos)
        return IsExecutableFile(program) ? program : std::string();
    std::string wanted = Lower(program);
    if (wanted.size() > 4 && wanted.ends_with(".exe"))
        wanted.resize(wanted.size() - 4);
    for (const auto& dir : dirs)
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

// The real environment wins, by exact name; only then are WINDIR and OS answered, in any case.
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
    // readlink adds no terminating zero; its count is the length.
    buf.resize(std::size_t(n));
    return buf;
}

void LinuxSystem::RunAndWait(const std::vector<std::string>& args, int /*windowStyle*/,
                             const std::vector<std::string>& searchDirs)
{
    if (args.empty())
        throw std::runtime_error("empty command line");
    const std::string program = FindProgram(args[0], searchDirs);
    if (program.empty())
        throw std::runtime_error("program not found: " + args[0]);
    // Borrows the characters of program and args, which outlive the spawn.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < args.size(); ++i)
        argv.push_back(const_cast<char*>(args[i].c_str()));
    argv.push_back(nullptr);
    // The tools run with a hidden window: nothing of theirs reaches the
    // program's terminal.
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns the error number itself and, unlike posix_spawnp, does not search PATH.
    const int e = ::posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&quiet);
    if (e != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    // A signal may interrupt the wait, so it is repeated. The exit status is not looked at.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool LinuxSystem::WriteFileAtomic(const std::string& path, const std::string& bytes)
{
    if (path.empty() || path.back() == '/')
        return false;
    const std::size_t cut = path.rfind('/');
    // A bare name lies in the current folder, /x has cut 0 and lies in the root folder, and /a/x
    // gives /a.
    const std::string dir = cut == std::string::npos ? "." : cut ? path.substr(0, cut) : "/";
    const std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
    // As root, nothing goes into a folder another user could have linked
    // elsewhere or may write, nor over a file of theirs.
    if (RunningAsRoot()) {
        // lstat looks at a link itself, so a link at path is refused; a file that does not exist
        // yet passes this test.
        struct stat st {};
        if (!TrustedFolder(dir) ||
            (::lstat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != 0)))
            return false;
    }
    // Left by a write that was killed before its rename.
    RemoveStaleTemporaries(dir, base + ".");
    std::string tmp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 3; ++tries) {
        // mkstemp overwrites the X's, so each try needs a fresh template. The file sits in the
        // target's folder because rename cannot cross file systems.
        tmp = path + ".XXXXXX";
        fd = ::mkstemp(tmp.data());
        if (fd < 0)
            return false;
        if (!HoldTemporary(fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    // mkstemp creates the file with mode 0600, which other users could not read.
    bool ok = ::fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the bytes, so done carries the position. A result of 0
        // counts as failure and keeps the loop from spinning.
        ok = n > 0;
        done += ok ? std::size_t(n) : 0;
    }
    // A copy of the descriptor keeps the lock up to the rename; close()
    // still gets to report a failed write first.
    const int held = ::dup(fd);
    // close stands first so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    if (held >= 0)
        ::close(held);
    return ok;
}

// A missing file gives false too.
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
