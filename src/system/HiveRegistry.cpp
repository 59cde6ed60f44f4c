/*
 * Carries out registry calls on numbered handles over a HiveStorage. A handle is only a hive and a
 * key path, so a call that needs the hive resolves the handle and then reads through Load or
 * changes the tree inside Update. Since no tree is kept between calls, a key can be deleted while
 * its handle is open, and the value calls then report kRegKeyDeleted. Root keys have no entry in
 * the handle table and need no closing.
 */
#include "HiveRegistry.h"

#include "RegEditFile.h"

#include <cstring>

namespace sw {

bool HiveRegistry::Resolve(RegKey key, Handle* out) const
{
    if (IsRootKey(key)) {
        out->path.clear();
        return HiveOfRoot(key, &out->hive, &out->path);
    }
    auto it = handles_.find(key);
    if (it == handles_.end())
        return false;
    *out = it->second;
    return true;
}

long HiveRegistry::ResolveSubKey(RegKey key, const std::string& subKey, Handle* h,
                                 std::vector<std::string>* parts) const
{
    if (!Resolve(key, h))
        return kRegInvalidHandle;
    // A subkey is relative to its handle, so a leading backslash is refused instead of being
    // dropped by the split.
    if (!subKey.empty() && subKey[0] == '\\')
        return kRegBadPathname;
    *parts = SplitKeyPath(subKey);
    return kRegOk;
}

RegKey HiveRegistry::NewHandle(Handle h)
{
    // Numbers only count up and are not given out again after CloseKey, so a stale handle fails
    // instead of reaching another key.
    const RegKey k = next_++;
    handles_.emplace(k, std::move(h));
    return k;
}

long HiveRegistry::OpenKey(RegKey key, const std::string& subKey, RegKey* result)
{
    if (!result)
        return kRegInvalidParameter;
    Handle h;
    std::vector<std::string> parts;
    if (const long status = ResolveSubKey(key, subKey, &h, &parts); status != kRegOk)
        return status;
    // With no names to go down, the caller gets the same handle back and not a second one: closing
    // the result closes the original too.
    if (parts.empty()) {
        *result = key;
        return kRegOk;
    }
    h.path.insert(h.path.end(), parts.begin(), parts.end());
    if (!storage_.Load(h.hive)->find(h.path))
        return kRegFileNotFound;
    *result = NewHandle(std::move(h));
    return kRegOk;
}

long HiveRegistry::CreateKey(RegKey key, const std::string& subKey, RegKey* result)
{
    if (!result || !Storable(subKey))
        return kRegInvalidParameter;
    Handle h;
    std::vector<std::string> parts;
    if (const long status = ResolveSubKey(key, subKey, &h, &parts); status != kRegOk)
        return status;
    if (parts.empty()) {
        *result = key;
        return kRegOk;
    }
    const std::vector<std::string> base = h.path;
    h.path.insert(h.path.end(), parts.begin(), parts.end());
    // Looking first spares an existing key the write, so it can be opened this way even in a hive
    // that refuses updates.
    if (!storage_.Load(h.hive)->find(h.path)) {
        const long status = storage_.Update(h.hive, [&](RegHiveKey& root, bool& changed) {
            // A handle's own key must still be there, or creating a subkey would bring back a
            // parent deleted meanwhile. Roots are exempt because their key may not be stored yet.
            if (!IsRootKey(key) && !root.find(base))
                return kRegKeyDeleted;
            // Taken before MakeKey adds the path; if another writer created the key since the Load
            // above, nothing needs storing.
            changed = !root.find(h.path);
            // Failing here leaves the stored hive as it was, since Update keeps a tree only on
            // kRegOk.
            if (!MakeKey(root, h.path))
                return h.path.size() > kHiveMaxDepth ? kRegInvalidParameter : kRegOutOfMemory;
            return kRegOk;
        });
        if (status != kRegOk)
            return status;
    }
    *result = NewHandle(std::move(h));
    return kRegOk;
}

long HiveRegistry::QueryValue(RegKey key, const std::string& name, std::uint32_t* type,
                              std::uint8_t* data, std::uint32_t* size)
{
    Handle h;
    if (!Resolve(key, &h))
        return kRegInvalidHandle;
    if (data && !size)
        return kRegInvalidParameter;
    const auto root = storage_.Load(h.hive);
    const RegHiveKey* k = root->find(h.path);
    if (!k)  // a root's own key may simply not be stored yet
        return IsRootKey(key) ? kRegFileNotFound : kRegKeyDeleted;
    const auto it = k->values.find(FoldName(name));
    if (it == k->values.end())
        return kRegFileNotFound;
    const RegData& d = it->second.second;
    if (type)
        *type = d.type;
    const auto len = static_cast<std::uint32_t>(d.bytes.size());
    // Without a buffer this is a size query; type and size may each be null.
    if (!data) {
        if (size)
            *size = len;
        return kRegOk;
    }
    // Nothing is copied in part: a 4-byte buffer for a 10-byte value gets kRegMoreData and a size
    // of 10, with the type already set, so the caller can retry.
    if (*size < len) {
        *size = len;
        return kRegMoreData;
    }
    if (len)
        std::memcpy(data, d.bytes.data(), len);
    *size = len;
    return kRegOk;
}

long HiveRegistry::SetValue(RegKey key, const std::string& name, std::uint32_t type,
                            const std::uint8_t* data, std::uint32_t size)
{
    Handle h;
    if (!Resolve(key, &h))
        return kRegInvalidHandle;
    // Null data is fine with size 0 and stores an empty value.
    if ((size && !data) || !Storable(name))
        return kRegInvalidParameter;
    RegOp op;
    op.kind = RegOp::SetValue;
    op.name = name;
    op.data.type = type;
    if (size)
        op.data.bytes.assign(reinterpret_cast<const char*>(data), size);
    return storage_.Update(h.hive, [&](RegHiveKey& root, bool& changed) {
        if (!IsRootKey(key) && !root.find(h.path))
            return kRegKeyDeleted;
        if (!Apply(root, h.path, op))
            return kRegOutOfMemory;
        // Set even when the value already had this content.
        changed = true;
        return kRegOk;
    });
}

long HiveRegistry::DeleteValue(RegKey key, const std::string& name)
{
    Handle h;
    if (!Resolve(key, &h))
        return kRegInvalidHandle;
    return storage_.Update(h.hive, [&](RegHiveKey& root, bool& changed) {
        RegHiveKey* k = root.find(h.path);
        if (!k)
            return IsRootKey(key) ? kRegFileNotFound : kRegKeyDeleted;
        if (!k->values.erase(FoldName(name)))
            return kRegFileNotFound;
        changed = true;
        return kRegOk;
    });
}

long HiveRegistry::CloseKey(RegKey key)
{
    if (IsRootKey(key))
        return kRegOk;
    // Closing the same handle twice gives kRegInvalidHandle the second time.
    return handles_.erase(key) ? kRegOk : kRegInvalidHandle;
}

#ifndef _WIN32
RegistryApi& NativeRegistry()
{
    // Built on the first call and shared by all callers, handle table included. The storage is
    // constructed first and therefore outlives it.
    static HiveRegistry registry(NativeHiveStorage());
    return registry;
}
#endif

} // namespace sw
