#pragma once
// The registry calls on handles, over a hive storage.
#include "HiveStorage.h"

namespace sw {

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
    // The handle of key and the names of subKey below it (kRegOk), or why not.
    long ResolveSubKey(RegKey key, const std::string& subKey, Handle* h, std::vector<std::string>* parts) const;
    RegKey NewHandle(Handle h);
    HiveStorage& storage_;
    std::map<RegKey, Handle> handles_;
    RegKey next_ = 1;
};

} // namespace sw
