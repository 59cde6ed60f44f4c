#pragma once
// Where hives are kept: files under a lock, replaced through a temporary
// file and a rename; or texts in memory for tests.
#include "RegHive.h"

#include <functional>
#include <optional>

namespace sw {

class HiveStorage {
public:
    virtual ~HiveStorage() = default;
    virtual std::unique_ptr<RegHiveKey> Load(HiveId hive) = 0;
    // Loads, changes and stores one hive as one step. change reports its
    // status and sets changed when there is something to store. Gives
    // kRegAccessDenied when the hive may not be written.
    virtual long Update(HiveId hive,
                        const std::function<long(RegHiveKey& root, bool& changed)>& change) = 0;
    // Until EndBatch a storage may hold its writes in memory, each hive under
    // its lock, and store each hive once there; reads see what is held.
    virtual void BeginBatch() {}
    // Stores what the batch changed and gives up its locks; the first failure.
    virtual long EndBatch() { return kRegOk; }
};

// The hive files: HKEY_LOCAL_MACHINE.reg and HKEY_USERS.reg in the machine
// folder, HKEY_CURRENT_USER.reg in the user folder. A write goes to a new file
// renamed over the old one, under a lock. The first write of a machine hive
// also makes the system folder (systemDir; "" for machineDir/System32). As
// root, a folder, lock or hive file that another user could have written or
// linked makes the hive unwritable and its file unread. Only a file that
// replaces a hive is flushed before its rename: a new one has nothing to lose.
class FileHiveStorage final : public HiveStorage {
public:
    FileHiveStorage(std::string machineDir, std::string userDir, std::string systemDir = {});
    ~FileHiveStorage() override;
    std::unique_ptr<RegHiveKey> Load(HiveId hive) override;
    long Update(HiveId hive,
                const std::function<long(RegHiveKey& root, bool& changed)>& change) override;
    void BeginBatch() override;
    long EndBatch() override;
    std::string FileOf(HiveId hive) const;

private:
    struct Held {
        int lock = -1;
        bool existed = false;
        std::string read, text;  // the file as read, and as the batch left it
        std::unique_ptr<RegHiveKey> tree;  // text, parsed
    };
    std::string DirOf(HiveId hive) const;
    void SweepOnce(HiveId hive);
    long Lock(HiveId hive, int* lock, bool* existed);
    long Store(HiveId hive, const std::string& text, bool replacing);
    std::optional<std::string> ReadHive(HiveId hive);
    std::string machineDir_, userDir_, systemDir_;
    bool swept_[3] = {false, false, false};
    bool batching_ = false;
    std::map<HiveId, Held> held_;
    // Hives read during a batch without being written, parsed once.
    std::map<HiveId, std::unique_ptr<RegHiveKey>> read_;
};

// Hives held as texts, for tests; a hive can be made read-only.
class MemoryHiveStorage final : public HiveStorage {
public:
    std::unique_ptr<RegHiveKey> Load(HiveId hive) override;
    long Update(HiveId hive,
                const std::function<long(RegHiveKey& root, bool& changed)>& change) override;
    std::map<HiveId, std::string> text;
    std::map<HiveId, bool> readOnly;

private:
    // Each text parsed once: a key's header holds its whole path, so a deep
    // hive's text grows with the square of its depth, and every call of a
    // registry operation loads the hive again.
    struct Parsed {
        std::string text;
        std::unique_ptr<RegHiveKey> tree;
    };
    const RegHiveKey& Tree(HiveId hive);
    std::map<HiveId, Parsed> parsed_;
};

// SILBENWERKER_MACHINE_DIR, else /var/lib/silbenwerker.
std::string MachineDir();
// $XDG_DATA_HOME/silbenwerker, else ~/.local/share/silbenwerker.
std::string UserDataDir();
// The system folder of the system routines: $WINDIR (else the machine folder)
// + "/System32", or + "/System" when OS is set to anything but Windows_NT.
std::string SystemFolder();

// Applies a registry-editor file, deletion entries included, one hive at a
// time. kRegOk, kRegInvalidParameter for a text that is no such file, or the
// first hive's failure.
long ImportRegText(HiveStorage& storage, std::string_view raw);

// The hive storage behind NativeRegistry().
HiveStorage& NativeHiveStorage();

} // namespace sw
