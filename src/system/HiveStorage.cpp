#include "HiveStorage.h"

#include "HiveRegistry.h"
#include "RegEditFile.h"

#include "Trim.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PosixFiles.h"
#endif

namespace sw {

namespace {

#ifndef _WIN32
long StatusOfErrno(int e)
{
    return (e == EACCES || e == EPERM || e == EROFS) ? kRegAccessDenied : kRegWriteFault;
}

bool MakeDirs(const std::string& dir, mode_t mode)
{
    for (std::size_t i = 1; i <= dir.size(); ++i)
        if ((i == dir.size() || dir[i] == '/') && !MakeFolder(dir.substr(0, i), mode))
            return false;
    return true;
}

// Root makes no folder below one another user could change: it would be
// root's there and keep that user out of their own folder.
bool MayMakeBelow(const std::string& dir)
{
    if (!RunningAsRoot())
        return true;
    std::string path = dir;
    struct stat st {};
    while (::lstat(path.c_str(), &st) != 0) {
        const std::size_t cut = path.rfind('/');
        if (errno != ENOENT || cut == std::string::npos || cut == 0)
            return false;
        path.resize(cut);
    }
    return TrustedFolder(path);
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(std::size_t(n));
    }
    return true;
}
#endif

} // namespace

long ImportRegText(HiveStorage& storage, std::string_view raw)
{
    const auto ops = ParseRegText(raw, true);
    if (!ops)
        return kRegInvalidParameter;
    long status = kRegOk;
    for (HiveId hive : {HiveId::Machine, HiveId::User, HiveId::Users}) {
        bool any = false;
        for (const auto& op : *ops) {
            HiveId h;
            std::vector<std::string> prefix;
            any |= HiveOfRoot(op.root, &h, &prefix) && h == hive;
        }
        if (!any)
            continue;
        const long s = storage.Update(hive, [&](RegHiveKey& root, bool& changed) {
            HiveEditor edit(root);
            for (const auto& op : *ops) {
                HiveId h;
                std::vector<std::string> prefix;
                if (HiveOfRoot(op.root, &h, &prefix) && h == hive && !edit.Apply(prefix, op))
                    return kRegOutOfMemory;  // nothing of a file the hive cannot hold
            }
            changed = true;
            return kRegOk;
        });
        if (s != kRegOk && status == kRegOk)
            status = s;
    }
    return status;
}

const RegHiveKey& MemoryHiveStorage::Tree(HiveId hive)
{
    auto it = text.find(hive);
    const std::string_view now = it == text.end() ? std::string_view() : std::string_view(it->second);
    // The texts are public: compared, not trusted to be unchanged.
    Parsed& p = parsed_[hive];
    if (!p.tree || p.text != now) {
        p.tree = LoadHiveText(now, hive);
        p.text = now;
    }
    return *p.tree;
}

std::unique_ptr<RegHiveKey> MemoryHiveStorage::Load(HiveId hive)
{
    return CopyHive(Tree(hive));
}

long MemoryHiveStorage::Update(HiveId hive,
                               const std::function<long(RegHiveKey&, bool&)>& change)
{
    if (readOnly[hive])
        return kRegAccessDenied;
    auto root = Load(hive);
    bool changed = false;
    const long status = change(*root, changed);
    if (status == kRegOk && changed) {
        auto stored = SerializeHive(*root, hive, kHiveMaxBytes);
        if (!stored)
            return kRegOutOfMemory;
        text[hive] = std::move(*stored);
    }
    return status;
}

FileHiveStorage::FileHiveStorage(std::string machineDir, std::string userDir, std::string systemDir)
    : machineDir_(std::move(machineDir)), userDir_(std::move(userDir)), systemDir_(std::move(systemDir))
{
}

std::string FileHiveStorage::DirOf(HiveId hive) const
{
    return hive == HiveId::User ? userDir_ : machineDir_;
}

std::string FileHiveStorage::FileOf(HiveId hive) const
{
    return DirOf(hive) + "/" + HiveRootName(hive) + ".reg";
}

#ifndef _WIN32
FileHiveStorage::~FileHiveStorage()
{
    EndBatch();
}

std::optional<std::string> FileHiveStorage::ReadHive(HiveId hive)
{
    if (RunningAsRoot() && !TrustedFolder(DirOf(hive)))
        return std::nullopt;
    return ReadFileCapped(FileOf(hive), kHiveMaxBytes);
}

std::unique_ptr<RegHiveKey> FileHiveStorage::Load(HiveId hive)
{
    if (auto it = held_.find(hive); it != held_.end())
        return CopyHive(*it->second.tree);
    if (auto it = read_.find(hive); it != read_.end())
        return CopyHive(*it->second);
    SweepOnce(hive);
    // Files are only ever replaced whole, so a read needs no lock.
    const std::optional<std::string> data = ReadHive(hive);
    auto root = LoadHiveText(data ? std::string_view(*data) : std::string_view(), hive);
    if (!batching_)
        return root;
    auto copy = CopyHive(*root);
    read_[hive] = std::move(root);
    return copy;
}

// A writer killed between its temporary file and the rename leaves that file
// behind. Whoever gets the lock without waiting knows no writer is busy.
void FileHiveStorage::SweepOnce(HiveId hive)
{
    bool& swept = swept_[int(hive)];
    if (swept)
        return;
    swept = true;
    const std::string dir = DirOf(hive);
    if (dir.empty() || !TrustedFolder(dir))
        return;
    const int lock = OpenTrusted(dir + "/." + HiveRootName(hive) + ".lock", O_RDWR);
    if (lock < 0)
        return;
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
        RemoveStaleTemporaries(dir, std::string(".") + HiveRootName(hive) + ".");
    ::close(lock);
}

// Takes the hive's lock for a write: makes the folders, checks that they,
// the lock and the hive file are fit to be written, and sweeps temporaries.
long FileHiveStorage::Lock(HiveId hive, int* lock, bool* existed)
{
    const std::string dir = DirOf(hive);
    if (dir.empty())
        return kRegAccessDenied;
    const bool machine = hive != HiveId::User;
    const mode_t fileMode = machine ? 0644 : 0600;
    if (!MayMakeBelow(dir))
        return kRegAccessDenied;
    if (!MakeDirs(dir, machine ? 0755 : 0700))
        return StatusOfErrno(errno);
    if (!TrustedFolder(dir))
        return kRegAccessDenied;
    if (machine) {
        // The system routines' system folder, made where their rule names it
        // and only inside a folder that is there already.
        const std::string sys = systemDir_.empty() ? dir + "/System32" : systemDir_;
        const std::size_t cut = sys.rfind('/');
        struct stat st {};
        if (cut != std::string::npos && cut > 0 && ::stat(sys.substr(0, cut).c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            MakeFolder(sys, 0755);
    }

    const std::string lockName = dir + "/." + HiveRootName(hive) + ".lock";
    const int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, fileMode);
    if (fd < 0)
        return errno == ELOOP ? kRegAccessDenied : StatusOfErrno(errno);
    {
        // The lock's content does not matter, but it must be a file of our own.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            ((st.st_mode & 07777) != fileMode && ::fchmod(fd, fileMode) != 0)) {
            ::close(fd);
            return kRegAccessDenied;
        }
    }
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    RemoveStaleTemporaries(dir, std::string(".") + HiveRootName(hive) + ".");
    struct stat st {};
    *existed = ::lstat(FileOf(hive).c_str(), &st) == 0;
    if (*existed && RunningAsRoot() &&
        (!S_ISREG(st.st_mode) || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)))) {
        ::close(fd);
        return kRegAccessDenied;
    }
    *lock = fd;
    return kRegOk;
}

// Writes text as the hive's new file, under its lock.
long FileHiveStorage::Store(HiveId hive, const std::string& text, bool replacing)
{
    const std::string dir = DirOf(hive);
    std::string tmp = dir + "/." + HiveRootName(hive) + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return StatusOfErrno(errno);
    // A hive being replaced is flushed first, so a crash leaves the old hive
    // or the new, never an empty one; the folder is not: a lost rename only
    // means the old hive.
    const bool ok = ::fchmod(fd, hive != HiveId::User ? 0644 : 0600) == 0 && WriteAll(fd, text) &&
                    (!replacing || ::fsync(fd) == 0);
    const int err = errno;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), FileOf(hive).c_str()) != 0) {
        const long status = ok ? StatusOfErrno(errno) : StatusOfErrno(err);
        ::unlink(tmp.c_str());
        return status;
    }
    return kRegOk;
}

long FileHiveStorage::Update(HiveId hive, const std::function<long(RegHiveKey&, bool&)>& change)
{
    auto held = held_.find(hive);
    if (batching_ && held == held_.end()) {
        Held h;
        if (const long s = Lock(hive, &h.lock, &h.existed); s != kRegOk)
            return s;
        try {
            // Read again under the lock: what the batch read before may be old.
            read_.erase(hive);
            h.read = h.text = ReadHive(hive).value_or(std::string());
            h.tree = LoadHiveText(h.text, hive);
            held = held_.emplace(hive, std::move(h)).first;
        } catch (...) {
            ::close(h.lock);
            return kRegWriteFault;
        }
    }
    int lock = -1;
    bool existed = false;
    if (held == held_.end())
        if (const long s = Lock(hive, &lock, &existed); s != kRegOk)
            return s;
    long status = kRegOk;
    try {
        auto root = Load(hive);
        bool changed = false;
        status = change(*root, changed);
        std::optional<std::string> text;
        if (status == kRegOk && changed && !(text = SerializeHive(*root, hive, kHiveMaxBytes)))
            status = kRegOutOfMemory;
        if (text && held != held_.end()) {
            held->second.text = std::move(*text);
            held->second.tree = std::move(root);
        } else if (text)
            status = Store(hive, *text, existed);
    } catch (...) {
        status = kRegWriteFault;
    }
    if (lock >= 0)
        ::close(lock);
    return status;
}

void FileHiveStorage::BeginBatch()
{
    batching_ = true;
}

long FileHiveStorage::EndBatch()
{
    batching_ = false;
    long status = kRegOk;
    for (auto& [hive, h] : held_) {
        // Steps that undid each other leave the file alone.
        if (h.text != h.read)
            if (const long s = Store(hive, h.text, h.existed); s != kRegOk && status == kRegOk)
                status = s;
        ::close(h.lock);
    }
    held_.clear();
    read_.clear();
    return status;
}
std::string MachineDir()
{
    const char* env = std::getenv("SILBENWERKER_MACHINE_DIR");
    std::string dir = env && *env ? env : "/var/lib/silbenwerker";
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string UserDataDir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/silbenwerker";
    // A relative HOME, as a relative XDG_DATA_HOME, would name a folder below
    // wherever the program runs: the user database's home is taken instead.
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        home = h;
    else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        home = pw->pw_dir;
    if (home.empty())
        return {};
    return (home == "/" ? std::string() : home) + "/.local/share/silbenwerker";
}

std::string SystemFolder()
{
    auto trimmed = [](const char* name, std::string fallback) {
        const char* v = std::getenv(name);
        return std::string(TrimBlanks(v ? std::string_view(v) : std::string_view(fallback)));
    };
    std::string win = trimmed("WINDIR", MachineDir());
    std::string os = trimmed("OS", "Windows_NT");
    for (char& c : os)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (win.size() > 1 && win.back() == '/')
        win.pop_back();
    return win + (os == "WINDOWS_NT" ? "/System32" : "/System");
}

HiveStorage& NativeHiveStorage()
{
    static FileHiveStorage storage(MachineDir(), UserDataDir(), SystemFolder());
    return storage;
}
#endif

} // namespace sw
