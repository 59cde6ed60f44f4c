#ifndef _WIN32
#include "PosixFiles.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sw {

namespace {

bool OthersMayWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::string cwd(4096, '\0');
    if (!::getcwd(cwd.data(), cwd.size()))
        return {};
    cwd.resize(cwd.find('\0'));
    return cwd + "/" + path;
}

} // namespace

bool RunningAsRoot() { return ::geteuid() == 0; }

bool TrustedFolder(const std::string& folder)
{
    // A final "/" would make lstat follow a link.
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    struct stat st {};
    if (dir.empty() || ::lstat(dir.c_str(), &st) != 0)
        return false;
    if (!RunningAsRoot())
        return S_ISDIR(st.st_mode) || (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    if (!S_ISDIR(st.st_mode) || st.st_uid != 0 || OthersMayWrite(st))
        return false;
    // The folders above: another user who may rename entries there could
    // swap the folder for one of theirs.
    std::string path = Absolute(dir);
    if (path.empty())
        return false;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    for (std::size_t cut = path.rfind('/'); cut != std::string::npos; cut = path.rfind('/')) {
        path.resize(cut ? cut : 1);
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0 ||
            (OthersMayWrite(st) && !(st.st_mode & S_ISVTX)))
            return false;
        if (path == "/")
            break;
    }
    return true;
}

int OpenTrusted(const std::string& path, int flags, mode_t createMode)
{
    const bool root = RunningAsRoot();
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | (root ? O_NOFOLLOW : 0), createMode);
    if (fd < 0)
        return -1;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (root && (st.st_uid != 0 || OthersMayWrite(st)))
        err = EACCES;
    if (!err) {
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl >= 0)
            ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    errno = err;
    return -1;
}

std::optional<std::string> ReadFileCapped(const std::string& path, std::size_t maxBytes)
{
    const int fd = OpenTrusted(path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    std::string data;
    char buf[65536];
    bool ok = true;
    while (data.size() < maxBytes) {
        const std::size_t want = std::min(sizeof buf, maxBytes - data.size());
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        data.append(buf, std::size_t(n));
    }
    if (ok && data.size() >= maxBytes) {
        char more;
        if (::read(fd, &more, 1) == 1) {
            const std::size_t nl = data.rfind('\n');
            data.resize(nl == std::string::npos ? 0 : nl + 1);
        }
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return data;
}

bool MakeFolder(const std::string& dir, mode_t mode)
{
    if (::mkdir(dir.c_str(), 0700) == 0) {
        // Set the mode on what was made, not by name: no umask, no race.
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = ::fchmod(fd, mode) == 0;
        ::close(fd);
        return ok;
    }
    if (errno != EEXIST)
        return false;
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HoldTemporary(int fd)
{
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return true;  // no locks here: written unheld, as before
    struct stat st {};
    return ::fstat(fd, &st) != 0 || st.st_nlink > 0;
}

void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    const int dfd = ::dirfd(d);
    const auto alnum = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
            !std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(), alnum))
            continue;
        // Looked at before it is opened: no link, no device, nobody else's.
        struct stat named {};
        if (::fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A writer holds its temporary locked until the rename; a killed
        // one's lock went with it. Under our lock the name must still be
        // the file we hold: the writer may have renamed it in between.
        struct stat held {};
        if (::fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

} // namespace sw
#endif
