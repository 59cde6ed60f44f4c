// The registry path splitter and the path operations on top of it: input is
// a path, a NUL, then the text to write.
#include "FuzzSupport.h"
#include "system/RegistryFile.h"
#include "registry/Registry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using sw::TrimBlanks;

// Key path and value name put back together give the rest after the root.
void CheckSplit(std::string_view path)
{
    const sw::RegPath p = sw::SplitRegPath(path);
    const std::string_view t = TrimBlanks(path);
    const std::size_t first = t.find('\\');
    SW_FUZZ_CHECK(p.root == sw::RegRoot(t.substr(0, first)));
    if (first == std::string_view::npos) {
        SW_FUZZ_CHECK(p.keyPath.empty() && p.valueName.empty());
        return;
    }
    const std::string_view rest = t.substr(first + 1);
    SW_FUZZ_CHECK(rest.substr(0, p.keyPath.size()) == p.keyPath);
    const std::string_view tail = rest.substr(p.keyPath.size());
    SW_FUZZ_CHECK(tail.empty() ? p.valueName.empty()
                               : (tail == "\\" + p.valueName || tail == "\\\\" + p.valueName));
}

// The program's texts and names are UTF-8; the hive files keep only such.
bool IsUtf8(std::string_view s)
{
    const QByteArray b(s.data(), static_cast<qsizetype>(s.size()));
    return QString::fromUtf8(b).toUtf8() == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view path = input.substr(0, nul);
    const std::string_view text = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    CheckSplit(path);

    sw::MemoryHiveStorage storage;
    sw::HiveRegistry reg(storage);
    const std::string stored = sw::StripNull(text);

    sw::RegWrite(reg, path, text);
    SW_FUZZ_CHECK(reg.OpenHandles() == 0);
    const sw::RegValue read = sw::RegRead(reg, path, sw::kRegReadValue);
    SW_FUZZ_CHECK(reg.OpenHandles() == 0);
    // Whatever was written reads back as written, or not at all.
    if (IsUtf8(input))
        SW_FUZZ_CHECK(read.isEmpty() || (read.kind() == sw::RegValue::Kind::Text && read.text() == stored));
    // Under the two roots the program writes to, a key path the platform
    // accepts always stores the text, as long as it nests no deeper than a
    // hive may. Key and value names with line breaks do not survive the
    // hive file (known; the program makes none).
    const sw::RegPath p = sw::SplitRegPath(path);
    if (IsUtf8(input) && (p.root == sw::kHkeyCurrentUser || p.root == sw::kHkeyLocalMachine) &&
        (p.keyPath.empty() || p.keyPath[0] != '\\') && (p.keyPath + p.valueName).find_first_of("\r\n") == std::string::npos)
        SW_FUZZ_CHECK(read.kind() == sw::RegValue::Kind::Text || sw::SplitKeyPath(p.keyPath).size() > sw::kHiveMaxDepth);
    // Deeper than that nothing is stored.
    if (sw::SplitKeyPath(p.keyPath).size() > sw::kHiveMaxDepth)
        SW_FUZZ_CHECK(read.isEmpty());

    const sw::RegValue deleted = sw::RegRead(reg, path, sw::kRegDeleteValue);
    SW_FUZZ_CHECK(reg.OpenHandles() == 0);
    // A blank path does nothing at all, not even report a failed deletion.
    if (TrimBlanks(path).empty())
        SW_FUZZ_CHECK(deleted.isEmpty() && read.isEmpty());
    else
        SW_FUZZ_CHECK(deleted.kind() == sw::RegValue::Kind::Boolean && deleted.boolean() == !read.isEmpty());
    SW_FUZZ_CHECK(sw::RegRead(reg, path, sw::kRegReadValue).isEmpty());
    SW_FUZZ_CHECK(reg.OpenHandles() == 0);
    return 0;
}
