#pragma once
// The hive tree: keys and values as a registry holds them, and the edits
// that change it within a hive's limits.
#include "RegistryApi.h"

#include <cstdint>
#include <map>
#include <memory>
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

// A copy of a key and all below it (made without recursion).
std::unique_ptr<RegHiveKey> CopyHive(const RegHiveKey& from);

// Key and value names compare without regard to case (ASCII and Latin-1 letters).
std::string FoldName(std::string_view name);

enum class HiveId { Machine, User, Users };

// One edit of a hive: an entry of a registry-editor file, or a registry call.
struct RegOp {
    enum Kind { AddKey, RemoveKey, SetValue, RemoveValue } kind = AddKey;
    RegKey root = 0;
    std::vector<std::string> path;  // below root
    std::string name;
    RegData data;
};

// The hive a root key lives in, and the path of the root key within it.
bool HiveOfRoot(RegKey root, HiveId* hive, std::vector<std::string>* prefix);

// make() within the hive's limits: nullptr when the key would nest too deep
// or the hive would grow too large.
RegHiveKey* MakeKey(RegHiveKey& root, const std::vector<std::string>& path);
// Applies op below prefix; false when the entry was beyond the hive's limits
// and left out.
bool Apply(RegHiveKey& root, const std::vector<std::string>& prefix, const RegOp& op);

// Apply() for the entries of a file, one after the other: it keeps the keys
// of the last entry's path, so the next entry looks up only the names where
// its path differs. A file names each key's whole path again in its header
// and for each of its values; walking each from the root made a value under
// a key 512 deep 512 look-ups, and a chain of such keys quadratic.
class HiveEditor {
public:
    explicit HiveEditor(RegHiveKey& root);
    bool Apply(const std::vector<std::string>& prefix, const RegOp& op);

private:
    RegHiveKey& root_;
    bool held_ = false;
    std::vector<std::string> names_;  // prefix and path: its full name
    std::vector<RegHiveKey*> keys_;   // keys_[i]: the key after i names
    std::vector<std::size_t> full_;   // full_[i]: the length of its full name
};

} // namespace sw
