#include "RegHive.h"

namespace sw {

namespace {

// About what a key or value takes in the file: its header with the full
// path, or its line (names may double when made UTF-8, a byte of text may
// take two UTF-16 bytes of three characters each, plus the line breaks).
std::size_t KeyWeight(std::size_t fullNameBytes) { return 2 * fullNameBytes + 8; }
// A value named Path with 10 bytes of data weighs 4 * 4 + 8 * 10 + 32 = 128.
std::size_t ValueWeight(const std::string& name, const RegData& d) { return 4 * name.size() + 8 * d.bytes.size() + 32; }

} // namespace

// Changes bytes in place and keeps the length: U+00E9 is C3 A9 in UTF-8 and becomes C3 89, its
// capital. Letters outside the two ranges stay as they are and compare by exact bytes.
std::string FoldName(std::string_view name)
{
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = char(c - 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0..U+00FE (not U+00F7): the Latin-1 small letters.
            const unsigned char n = static_cast<unsigned char>(out[i + 1]);
            if (n >= 0xA0 && n <= 0xBE && n != 0xB7)
                out[i + 1] = char(n - 0x20);
            ++i;
        }
    }
    return out;
}

RegHiveKey::~RegHiveKey()
{
    // Each key hands its sub-keys to this list before it is freed, so the destructor that runs for
    // it finds none and the call depth stays flat however deep the tree is.
    std::vector<std::unique_ptr<RegHiveKey>> pending;
    for (auto& [folded, sub] : keys)
        pending.push_back(std::move(sub));
    keys.clear();
    while (!pending.empty()) {
        std::unique_ptr<RegHiveKey> k = std::move(pending.back());
        pending.pop_back();
        for (auto& [folded, sub] : k->keys)
            pending.push_back(std::move(sub));
        k->keys.clear();
    }
}

std::unique_ptr<RegHiveKey> CopyHive(const RegHiveKey& from)
{
    auto root = std::make_unique<RegHiveKey>();
    std::vector<std::pair<const RegHiveKey*, RegHiveKey*>> pending{{&from, root.get()}};
    while (!pending.empty()) {
        const auto [src, dst] = pending.back();
        pending.pop_back();
        dst->name = src->name;
        dst->values = src->values;
        dst->weight = src->weight;
        for (const auto& [folded, sub] : src->keys) {
            // The source map is walked in sorted order, so the end is the right hint for every
            // insertion.
            auto& copy = dst->keys.emplace_hint(dst->keys.end(), folded, std::make_unique<RegHiveKey>())->second;
            pending.emplace_back(sub.get(), copy.get());
        }
    }
    return root;
}

// An empty path gives this key itself.
RegHiveKey* RegHiveKey::find(const std::vector<std::string>& path)
{
    RegHiveKey* key = this;
    for (const auto& part : path) {
        auto it = key->keys.find(FoldName(part));
        if (it == key->keys.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

// Neither checks the limits nor adds to weight, unlike MakeKey.
RegHiveKey& RegHiveKey::make(const std::vector<std::string>& path)
{
    RegHiveKey* key = this;
    for (const auto& part : path) {
        auto& slot = key->keys[FoldName(part)];
        if (!slot) {
            slot = std::make_unique<RegHiveKey>();
            slot->name = part;
        }
        key = slot.get();
    }
    return *key;
}

bool HiveOfRoot(RegKey root, HiveId* hive, std::vector<std::string>* prefix)
{
    prefix->clear();
    switch (root) {
    case kHkeyLocalMachine: *hive = HiveId::Machine; return true;
    case kHkeyClassesRoot:
        *hive = HiveId::Machine;
        *prefix = {"Software", "Classes"};
        return true;
    case kHkeyCurrentConfig:
        *hive = HiveId::Machine;
        *prefix = {"SYSTEM", "CurrentControlSet", "Hardware Profiles", "Current"};
        return true;
    case kHkeyCurrentUser: *hive = HiveId::User; return true;
    case kHkeyUsers: *hive = HiveId::Users; return true;
    default: return false;
    }
}

namespace {

// The key below key (whose full name is fullName bytes long) named part, made
// if need be within the hive's limits; nullptr when there is none or it would
// make the hive too large.
RegHiveKey* Step(RegHiveKey& root, RegHiveKey& key, std::size_t fullName, const std::string& part, bool make)
{
    std::string folded = FoldName(part);
    auto it = key.keys.find(folded);
    if (it != key.keys.end())
        return it->second.get();
    if (!make)
        return nullptr;
    const std::size_t w = KeyWeight(fullName);
    if (root.weight + w > kHiveMaxBytes)
        return nullptr;
    root.weight += w;
    auto& slot = key.keys.emplace(std::move(folded), std::make_unique<RegHiveKey>()).first->second;
    slot->name = part;
    return slot.get();
}

// Sets op's value, of weight w, on key within the hive's limit.
bool PutValue(RegHiveKey& root, RegHiveKey& key, const RegOp& op, std::size_t w)
{
    if (root.weight + w > kHiveMaxBytes)
        return false;
    root.weight += w;
    auto it = key.values.find(FoldName(op.name));
    if (it == key.values.end())
        key.values.emplace(FoldName(op.name), std::make_pair(op.name, op.data));
    else
        it->second.second = op.data;
    return true;
}

} // namespace

// make() within the hive's limits: nullptr when the key would nest too deep
// or the hive would grow too large.
RegHiveKey* MakeKey(RegHiveKey& root, const std::vector<std::string>& path)
{
    if (path.size() > kHiveMaxDepth)
        return nullptr;
    RegHiveKey* key = &root;
    std::size_t fullName = root.name.size();
    for (const auto& part : path) {
        fullName += part.size() + 1;
        if (!(key = Step(root, *key, fullName, part, true)))
            return nullptr;
    }
    return key;
}

// False when the entry was beyond the hive's limits and left out.
bool Apply(RegHiveKey& root, const std::vector<std::string>& prefix, const RegOp& op)
{
    std::vector<std::string> path = prefix;
    path.insert(path.end(), op.path.begin(), op.path.end());
    switch (op.kind) {
    case RegOp::AddKey:
        return MakeKey(root, path) != nullptr;
    case RegOp::RemoveKey: {
        if (path.empty())
            break;  // a hive's root stays
        const std::string last = FoldName(path.back());
        path.pop_back();
        if (RegHiveKey* parent = root.find(path))
            parent->keys.erase(last);
        break;
    }
    case RegOp::SetValue: {
        const std::size_t w = ValueWeight(op.name, op.data);
        RegHiveKey* key = root.weight + w > kHiveMaxBytes ? nullptr : MakeKey(root, path);
        return key && PutValue(root, *key, op, w);
    }
    case RegOp::RemoveValue:
        if (RegHiveKey* key = root.find(path))
            key->values.erase(FoldName(op.name));
        break;
    }
    return true;
}

HiveEditor::HiveEditor(RegHiveKey& root) : root_(root) {}

bool HiveEditor::Apply(const std::vector<std::string>& prefix, const RegOp& op)
{
    const std::size_t depth = prefix.size() + op.path.size();
    if (op.kind == RegOp::RemoveKey || depth > kHiveMaxDepth) {
        held_ = false;  // a removed key may be one held
        return sw::Apply(root_, prefix, op);
    }
    auto name = [&](std::size_t i) -> const std::string& {
        return i < prefix.size() ? prefix[i] : op.path[i - prefix.size()];
    };
    if (!held_) {
        held_ = true;
        names_.clear();
        keys_.assign(1, &root_);
        full_.assign(1, root_.name.size());
    }
    // The names held that this path shares; the keys below them go.
    std::size_t same = 0;
    while (same < depth && same < names_.size() && same + 1 < keys_.size() && names_[same] == name(same))
        ++same;
    names_.resize(same);
    keys_.resize(same + 1);
    full_.resize(same + 1);

    std::size_t w = 0;
    if (op.kind == RegOp::SetValue) {
        w = ValueWeight(op.name, op.data);
        if (root_.weight + w > kHiveMaxBytes)
            return false;
    }
    const bool make = op.kind != RegOp::RemoveValue;
    for (std::size_t i = same; i < depth; ++i) {
        const std::size_t fullName = full_.back() + name(i).size() + 1;
        RegHiveKey* next = Step(root_, *keys_.back(), fullName, name(i), make);
        if (!next)
            return !make;  // no such key holds the value to remove
        names_.push_back(name(i));
        keys_.push_back(next);
        full_.push_back(fullName);
    }
    RegHiveKey& key = *keys_.back();
    switch (op.kind) {
    case RegOp::AddKey: break;
    case RegOp::SetValue: return PutValue(root_, key, op, w);
    case RegOp::RemoveValue: key.values.erase(FoldName(op.name)); break;
    case RegOp::RemoveKey: break;
    }
    return true;
}

} // namespace sw
