#pragma once
// The registry-editor file: its grammar and its writer.
#include "RegHive.h"

#include <optional>

namespace sw {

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

// A key path split at its backslashes; empty parts are left out.
std::vector<std::string> SplitKeyPath(std::string_view path);
// HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or HKEY_USERS.
const char* HiveRootName(HiveId hive);
// A line break in a key or value name would split its line of the hive file
// and could forge a key header; the file cannot carry such a name.
bool Storable(std::string_view name);

} // namespace sw
