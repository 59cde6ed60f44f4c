#pragma once
// The registry of systems without one: hives kept in files of the
// registry-editor format, behind the same calls as the platform's registry.
#include "registry/RegistryApi.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

struct RegData {
    std::uint32_t type = kRegNone;
    std::string bytes;  // as handed to SetValue; texts are UTF-8
};

// What a hive may hold: a file read is cut at kHiveMaxBytes and nothing is
// stored that would make the file larger; keys nest at most kHiveMaxDepth
// deep (the registry's own limit). Beyond that a file counts as damaged.
inline constexpr std::size_t kHiveMaxBytes = 16u << 20;
inline constexpr std::size_t kHiveMaxDepth = 512;

struct RegHiveKey {
    RegHiveKey() = default;
    RegHiveKey(const RegHiveKey&) = delete;
    RegHiveKey& operator=(const RegHiveKey&) = delete;
    ~RegHiveKey();  // frees its keys without recursion

    std::string name;  // spelled as when first created
    // Keyed by the folded name; the pair keeps the spelling.
    std::map<std::string, std::pair<std::string, RegData>> values;
    std::map<std::string, std::unique_ptr<RegHiveKey>> keys;

    // On a hive's root: about what its keys and values take when stored; a
    // change that would take it beyond kHiveMaxBytes is not made.
    std::size_t weight = 0;

    RegHiveKey* find(const std::vector<std::string>& path);
    RegHiveKey& make(const std::vector<std::string>& path);
};

// Key and value names compare without regard to case (ASCII and Latin-1 letters).
std::string FoldName(std::string_view name);

enum class HiveId { Machine, User, Users };

// One entry of a registry-editor file.
struct RegOp {
    enum Kind { AddKey, RemoveKey, SetValue, RemoveValue } kind = AddKey;
    RegKey root = 0;
    std::vector<std::string> path;  // below root
    std::string name;
    RegData data;
};

// The hive a root key lives in, and the path of the root key within it.
bool HiveOfRoot(RegKey root, HiveId* hive, std::vector<std::string>* prefix);

// Parses a registry-editor file (UTF-16 with byte-order mark, UTF-8, or
// single-byte text). Malformed lines are skipped. Without its header line the
// text is refused when requireHeader is set.
std::optional<std::vector<RegOp>> ParseRegText(std::string_view raw, bool requireHeader);
// The hive as a registry-editor file; nullopt when that would be longer than
// maxBytes.
std::string SerializeHive(const RegHiveKey& root, HiveId hive);
std::optional<std::string> SerializeHive(const RegHiveKey& root, HiveId hive, std::size_t maxBytes);
// The hive a file holds; what cannot be read is left out.
std::unique_ptr<RegHiveKey> LoadHiveText(std::string_view raw, HiveId hive);

// Where hives are kept.
class HiveStorage {
public:
    virtual ~HiveStorage() = default;
    virtual std::unique_ptr<RegHiveKey> Load(HiveId hive) = 0;
    // Loads, changes and stores one hive as one step. change reports its
    // status and sets changed when there is something to store. Gives
    // kRegAccessDenied when the hive may not be written.
    virtual long Update(HiveId hive,
                        const std::function<long(RegHiveKey& root, bool& changed)>& change) = 0;
};

// The hive files: HKEY_LOCAL_MACHINE.reg and HKEY_USERS.reg in the machine
// folder, HKEY_CURRENT_USER.reg in the user folder. A write goes to a new file
// renamed over the old one, under a lock. The first write of a machine hive
// also makes the system folder (systemDir; "" for machineDir/System32). As
// root, a folder, lock or hive file that another user could have written or
// linked makes the hive unwritable and its file unread.
class FileHiveStorage final : public HiveStorage {
public:
    FileHiveStorage(std::string machineDir, std::string userDir, std::string systemDir = {});
    std::unique_ptr<RegHiveKey> Load(HiveId hive) override;
    long Update(HiveId hive,
                const std::function<long(RegHiveKey& root, bool& changed)>& change) override;
    std::string FileOf(HiveId hive) const;

private:
    std::string DirOf(HiveId hive) const;
    void SweepOnce(HiveId hive);
    std::string machineDir_, userDir_, systemDir_;
    bool swept_[3] = {false, false, false};
};

// Hives held as texts, for tests; a hive can be made read-only.
class MemoryHiveStorage final : public HiveStorage {
public:
    std::unique_ptr<RegHiveKey> Load(HiveId hive) override;
    long Update(HiveId hive,
                const std::function<long(RegHiveKey& root, bool& changed)>& change) override;
    std::map<HiveId, std::string> text;
    std::map<HiveId, bool> readOnly;
};

// SILBENWERKER_MACHINE_DIR, else /var/lib/silbenwerker.
std::string MachineDir();
// $XDG_DATA_HOME/silbenwerker, else ~/.local/share/silbenwerker.
std::string UserDataDir();
// The system folder of the system routines: $WINDIR (else the machine folder)
// + "/System32", or + "/System" when OS is set to anything but Windows_NT.
std::string SystemFolder();

// Open, create, query, set, delete and close over a hive storage.
class HiveRegistry final : public RegistryApi {
public:
    explicit HiveRegistry(HiveStorage& storage) : storage_(storage) {}
    long OpenKey(RegKey key, const std::string& subKey, RegKey* result) override;
    long CreateKey(RegKey key, const std::string& subKey, RegKey* result) override;
    long QueryValue(RegKey key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                    std::uint32_t* size) override;
    long SetValue(RegKey key, const std::string& name, std::uint32_t type,
                  const std::uint8_t* data, std::uint32_t size) override;
    long DeleteValue(RegKey key, const std::string& name) override;
    long CloseKey(RegKey key) override;
    HiveStorage& storage() { return storage_; }
    std::size_t OpenHandles() const { return handles_.size(); }

private:
    struct Handle {
        HiveId hive;
        std::vector<std::string> path;
    };
    bool Resolve(RegKey key, Handle* out) const;
    RegKey NewHandle(Handle h);
    HiveStorage& storage_;
    std::map<RegKey, Handle> handles_;
    RegKey next_ = 1;
};

// Applies a registry-editor file, deletion entries included, one hive at a
// time. kRegOk, kRegInvalidParameter for a text that is no such file, or the
// first hive's failure.
long ImportRegText(HiveStorage& storage, std::string_view raw);

// The hive storage behind NativeRegistry().
HiveStorage& NativeHiveStorage();

} // namespace sw
