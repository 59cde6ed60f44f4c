/*
 * Builds a table of registry cases, each joining a name, a function that works on a given
 * RegistryApi and returns text, and the text expected from it. The first group only splits paths;
 * the later ones write, read and delete values and join the described results with commas, so one
 * string checks a whole sequence of steps. Nearly all the data goes below one test key in HKCU.
 * Some cases expect a value to be missing at first, so the table needs a registry without
 * leftovers from an earlier run.
 */
#include "RegistryCases.h"

#include "registry/Registry.h"

#include <cstdio>

namespace sw::test {

namespace {

// Ends in a backslash so that a case can append its own key and value name directly.
const std::string K = R"(HKCU\Software\SwRegTest\)";

std::string Read(RegistryApi& api, const std::string& path) { return RegRead(api, path).describe(); }
// With 5 as the third argument RegRead removes the value, and the cases expect a Boolean that
// tells whether there was one to remove.
std::string Delete(RegistryApi& api, const std::string& path) { return RegRead(api, path, 5).describe(); }

std::string Split(const std::string& path)
{
    const RegPath p = SplitRegPath(path);
    char root[16];
    // The cast matches %lx whatever integer type the root has. The known roots take eight hex
    // digits, and an unknown one prints as 0.
    std::snprintf(root, sizeof root, "%lx", static_cast<unsigned long>(p.root));
    return std::string(root) + "|" + p.keyPath + "|" + p.valueName;
}

// Stores a value of any type below HKCU\Software\SwRegTest\Raw.
std::string SetRaw(RegistryApi& api, const std::string& name, std::uint32_t type,
                   const std::string& bytes)
{
    RegKey key = 0;
    if (api.CreateKey(kHkeyCurrentUser, R"(Software\SwRegTest\Raw)", &key) != kRegOk)
        return "create failed";
    // The size goes along with the bytes, so NULs inside the data and a missing final NUL are
    // stored just as given.
    const long r = api.SetValue(key, name, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                std::uint32_t(bytes.size()));
    // Closed before the result is looked at, so the handle is released whether or not the value
    // was set.
    api.CloseKey(key);
    return r == kRegOk ? "set" : "set failed";
}

// Braced lists are evaluated in order, a chain of + is not.
std::string Join(std::initializer_list<std::string> parts)
{
    std::string r;
    for (const auto& p : parts) {
        // Compares addresses, not texts: in a list such as Empty,Empty the second item equals the
        // first but still needs its comma.
        if (&p != parts.begin())
            r += ',';
        r += p;
    }
    return r;
}

RegistryCase Pure(std::string name, std::string path, std::string expected)
{
    // The path is captured by value because the function is called after Pure has returned. The
    // registry argument is ignored.
    return {std::move(name), [path](RegistryApi&) { return Split(path); }, std::move(expected)};
}

} // namespace

std::vector<RegistryCase> RegistryCases()
{
    using namespace std::string_literals;
    std::vector<RegistryCase> c;

    // Path splitting.
    c.push_back(Pure("split layout name",
                     R"(HKLM\SYSTEM\CurrentControlSet\Control\Keyboard Layouts\00000411\Layout Text)",
                     R"(80000002|SYSTEM\CurrentControlSet\Control\Keyboard Layouts\00000411|Layout Text)"));
    c.push_back(Pure("split probe", R"(HKLM\Software\Classes\.!Check)", R"(80000002|Software\Classes|.!Check)"));
    // Nothing follows the final backslash, so the value name is empty, which stands for the key's
    // default value.
    c.push_back(Pure("split final backslash: default value",
                     R"(HKCU\Software\Classes\TypeLib\{D0D653FB-B36F-4918-9648-3C495E456DC4}\1.5\0\win32\)",
                     R"(80000001|Software\Classes\TypeLib\{D0D653FB-B36F-4918-9648-3C495E456DC4}\1.5\0\win32|)"));
    // A doubled backslash ends the key path early, and all that follows is the value name, with
    // its own backslashes. Otherwise the split would come at the last backslash and leave only
    // File.dll as the name.
    c.push_back(Pure("split two backslashes: file path value", R"(HKCU\Software\A\\C:\Dir\File.dll)",
                     R"(80000001|Software\A|C:\Dir\File.dll)"));
    // Here only the first of the three backslashes separates; the other two stay as the start of
    // the network path.
    c.push_back(Pure("split three backslashes: network path value", R"(HKCU\Software\A\\\Server\Share)",
                     R"(80000001|Software\A|\\Server\Share)"));
    c.push_back(Pure("split root alone", "HKCU", "80000001||"));
    c.push_back(Pure("split root and backslash", R"(HKCU\)", "80000001||"));
    // A single part after the root counts as a key, not as a value name, so such a path means the
    // default value of that key.
    c.push_back(Pure("split without value part", R"(HKCU\Software)", "80000001|Software|"));
    c.push_back(Pure("split blanks around, kept within", R"(  hklm\Software\My Key\My Value  )",
                     R"(80000002|Software\My Key|My Value)"));
    c.push_back(Pure("split long root names", R"(hkey_users\x\y)", "80000003|x|y"));
    c.push_back(Pure("split current config", R"(HKEY_CURRENT_CONFIG\x\y)", "80000005|x|y"));
    c.push_back(Pure("split HKCR", R"(HKCR\x\y)", "80000000|x|y"));
    c.push_back(Pure("split HKPD HKDD", R"(HKPD\x)", "80000004|x|"));
    c.push_back(Pure("split HKDD", R"(hkdd\x)", "80000006|x|"));
    // The short forms HKU and HKCC give root 0, while hkey_users and HKEY_CURRENT_CONFIG are
    // known. The rest of the path is split all the same, so callers have to look at the root.
    c.push_back(Pure("split HKU is no root", R"(HKU\x\y)", "0|x|y"));
    c.push_back(Pure("split HKCC is no root", R"(HKCC\x\y)", "0|x|y"));

    // Reading, writing and deleting.
    c.push_back({"write and read back",
                 [](RegistryApi& a) {
                     RegWrite(a, K + R"(RW\Value)", "OK");
                     return Read(a, K + R"(RW\Value)");
                 },
                 "Text:OK"});
    c.push_back({"text with NUL keeps the part before it",
                 [](RegistryApi& a) {
                     // The s suffix keeps all five characters; a plain literal would already end
                     // at the NUL before RegWrite saw it.
                     RegWrite(a, K + R"(RW\Nul)", "ab\0cd"s);
                     return Read(a, K + R"(RW\Nul)");
                 },
                 "Text:ab"});
    c.push_back({"a shorter text replaces a longer one",
                 [](RegistryApi& a) {
                     RegWrite(a, K + R"(RW\Over)", "a much longer text");
                     RegWrite(a, K + R"(RW\Over)", "x");
                     return Read(a, K + R"(RW\Over)");
                 },
                 "Text:x"});
    c.push_back({"missing value and missing key read Empty",
                 [](RegistryApi& a) {
                     // Creates the key Miss, so the first read fails on the value alone and the
                     // second on the key.
                     RegWrite(a, K + R"(Miss\Here)", "1");
                     return Join({Read(a, K + R"(Miss\NotHere)"), Read(a, K + R"(NoSuchKey\X)")});
                 },
                 "Empty,Empty"});
    c.push_back({"delete: missing gives false, after write true, then Empty",
                 [](RegistryApi& a) {
                     const std::string p = K + R"(Del\Value)";
                     // Taken before the write, since this first deletion has to find nothing. The
                     // list below then deletes twice, and only the first of those finds the value.
                     const std::string before = Delete(a, p);
                     RegWrite(a, p, "x");
                     return Join({before, Delete(a, p), Read(a, p), Delete(a, p),
                                  Delete(a, K + R"(NoSuchKey\X)")});
                 },
                 "Boolean:false,Boolean:true,Empty,Boolean:false,Boolean:false"});
    c.push_back({"machine-wide probe",
                 [](RegistryApi& a) {
                     // This value lies outside the test key, so the case deletes it again. On a
                     // real Windows registry, writing here normally needs raised rights.
                     const std::string p = R"(HKLM\Software\Classes\.!Check)";
                     RegWrite(a, p, "OK");
                     return Join({Read(a, p), Delete(a, p), Read(a, p)});
                 },
                 "Text:OK,Boolean:true,Empty"});
    c.push_back({"type-library value: missing keys created, default value",
                 [](RegistryApi& a) {
                     const std::string p =
                         K + R"(Classes\TypeLib\{D0D653FB-B36F-4918-9648-3C495E456DC4}\1.5\0\win32\)";
                     // Has to be Empty, and the case leaves its value behind, so a second run on
                     // the same registry would fail here.
                     const std::string before = Read(a, p);
                     RegWrite(a, p, R"(C:\Apps\Drill\UniBox10.ocx)");
                     // The key without the final backslash, read by its parent's path.
                     const std::string noSlash =
                         K + R"(Classes\TypeLib\{D0D653FB-B36F-4918-9648-3C495E456DC4}\1.5\0\win32)";
                     // Without the final backslash, win32 becomes a value name in the key 0. No
                     // such value exists there, although a key of that name does, hence the last
                     // Empty.
                     return Join({before, Read(a, p), Read(a, noSlash)});
                 },
                 R"(Empty,Text:C:\Apps\Drill\UniBox10.ocx,Empty)"});
    c.push_back({"names compare without regard to case",
                 [](RegistryApi& a) {
                     RegWrite(a, K + R"(Case\Name)", "one");
                     // Another spelling of the same path must overwrite the first value, not add a
                     // second one; the read uses a third spelling.
                     RegWrite(a, R"(hkcu\SOFTWARE\swregtest\CASE\nAmE)", "two");
                     return Read(a, R"(HKEY_CURRENT_USER\software\SwRegTest\case\NAME)");
                 },
                 "Text:two"});
    c.push_back({"blanks around the path are ignored, those within kept",
                 [](RegistryApi& a) {
                     RegWrite(a, "   " + K + R"(Blank Key\Blank Value)" + "  ", "b");
                     return Join({Read(a, K + R"(Blank Key\Blank Value)"),
                                  Read(a, K + R"(BlankKey\BlankValue)")});
                 },
                 "Text:b,Empty"});
    c.push_back({"value names with backslashes",
                 [](RegistryApi& a) {
                     RegWrite(a, K + R"(Files\\C:\Dir\File.dll)", "file");
                     RegWrite(a, K + R"(Files\\\Server\Share)", "share");
                     return Join({Read(a, K + R"(Files\\C:\Dir\File.dll)"),
                                  Read(a, K + R"(Files\\\Server\Share)"),
                                  std::to_string(RegValueType(a, kHkeyCurrentUser, R"(Software\SwRegTest\Files)",
                                                              R"(C:\Dir\File.dll)")),
                                  std::to_string(RegValueType(a, kHkeyCurrentUser, R"(Software\SwRegTest\Files)",
                                                              R"(\\Server\Share)"))});
                 },
                 R"(Text:file,Text:share,1,1)"});
    c.push_back({"root alone and root with backslash read the root's default value",
                 [](RegistryApi& a) {
                     // Replaces the default value of the real HKCU root when run on a real
                     // registry; the deletion below removes it.
                     RegWrite(a, R"(HKCU\)", "root default");
                     return Join({Read(a, "HKCU"), Read(a, R"(hkcu\)"), Delete(a, R"(HKCU\)"), Read(a, "HKCU")});
                 },
                 "Text:root default,Text:root default,Boolean:true,Empty"});
    c.push_back({"unknown roots: nothing read, written or deleted",
                 [](RegistryApi& a) {
                     RegWrite(a, R"(HKU\Software\SwRegTest\V)", "x");
                     RegWrite(a, R"(HKCC\Software\SwRegTest\V)", "x");
                     // An empty path and one of blanks have no root either and read Empty in the
                     // same way.
                     return Join({Read(a, R"(HKU\Software\SwRegTest\V)"), Read(a, R"(HKCC\Software\SwRegTest\V)"),
                                  Delete(a, R"(HKU\Software\SwRegTest\V)"), Read(a, ""), Read(a, "   ")});
                 },
                 "Empty,Empty,Boolean:false,Empty,Empty"});
    c.push_back({"text outside ASCII",
                 [](RegistryApi& a) {
                     // The literal is split before the e because a hex escape takes in every hex
                     // digit that follows. Written and read names differ in the case of a two-byte
                     // UTF-8 letter, so folding ASCII letters alone would not find the value.
                     RegWrite(a, K + "Umlaut\\Gr\xC3\xBC\xC3\x9F" "e", "\xC3\x84rger");
                     return Read(a, K + "Umlaut\\GR\xC3\x9C\xC3\x9F" "E");
                 },
                 "Text:\xC3\x84rger"});

    // Value types.
    c.push_back({"REG_EXPAND_SZ reads Empty",
                 [](RegistryApi& a) {
                     // The type alone decides: the text is neither expanded nor returned as it
                     // stands.
                     return Join({SetRaw(a, "Expand", kRegExpandSz, "%WINDIR%\\x\0"s), Read(a, K + R"(Raw\Expand)")});
                 },
                 "set,Empty"});
    c.push_back({"REG_MULTI_SZ reads a list",
                 [](RegistryApi& a) {
                     // Each item ends in a NUL and one more NUL closes the list, so a lone NUL is
                     // a list without items.
                     return Join({SetRaw(a, "Multi", kRegMultiSz, "one\0two\0\0"s),
                                  SetRaw(a, "MultiEmpty", kRegMultiSz, "\0"s), Read(a, K + R"(Raw\Multi)"),
                                  Read(a, K + R"(Raw\MultiEmpty)")});
                 },
                 "set,set,TextList:[one|two],TextList:[]"});
    c.push_back({"REG_BINARY reads bytes, empty data Empty",
                 [](RegistryApi& a) {
                     // The zero byte in the middle must not end the data. Unlike an empty text
                     // list, binary data of length 0 reads Empty and not as an empty list.
                     return Join({SetRaw(a, "Bin", kRegBinary, "\x01\x00\xff"s), SetRaw(a, "BinEmpty", kRegBinary, ""),
                                  Read(a, K + R"(Raw\Bin)"), Read(a, K + R"(Raw\BinEmpty)")});
                 },
                 "set,set,ByteList:[01|00|ff],Empty"});
    c.push_back({"REG_DWORD reads a signed 32-bit number",
                 [](RegistryApi& a) {
                     // The bytes are stored lowest first: 2a 00 00 00 is 42, and four times ff is
                     // -1 as a signed number.
                     return Join({SetRaw(a, "Dw", kRegDword, "\x2a\x00\x00\x00"s),
                                  SetRaw(a, "DwNeg", kRegDword, "\xff\xff\xff\xff"s), Read(a, K + R"(Raw\Dw)"),
                                  Read(a, K + R"(Raw\DwNeg)")});
                 },
                 "set,set,Long:42,Long:-1"});
    // Only three bytes are stored, so the end of the text has to come from the data size.
    c.push_back({"REG_SZ without its NUL reads whole",
                 [](RegistryApi& a) { return Join({SetRaw(a, "NoNul", kRegSz, "abc"), Read(a, K + R"(Raw\NoNul)")}); },
                 "set,Text:abc"});
    c.push_back({"value types: -1 without key, 0 without value",
                 [](RegistryApi& a) {
                     // Sets the values again instead of relying on the cases above, so this one
                     // also works alone.
                     SetRaw(a, "Dw", kRegDword, "\x01\x00\x00\x00"s);
                     SetRaw(a, "Multi", kRegMultiSz, "\0"s);
                     const auto t = [&](const char* key, const char* value) {
                         return std::to_string(RegValueType(a, kHkeyCurrentUser, key, value));
                     };
                     // Tells a missing key (-1) from a missing value in an existing key (0). Types
                     // 4 and 7 are REG_DWORD and REG_MULTI_SZ, and root 0 counts as a missing key.
                     return Join({t(R"(Software\SwRegTest\NoKey)", "x"), t(R"(Software\SwRegTest\Raw)", "none"),
                                  t(R"(Software\SwRegTest\Raw)", "Dw"), t(R"(Software\SwRegTest\Raw)", "multi"),
                                  std::to_string(RegValueType(a, 0, "Software", "x"))});
                 },
                 "-1,0,4,7,-1"});
    c.push_back({"keys opened are closed again",
                 [](RegistryApi& a) {
                     // Many operations in a row must not run out of handles.
                     for (int i = 0; i < 100; ++i) {
                         RegWrite(a, K + R"(Loop\V)", std::to_string(i));
                         RegRead(a, K + R"(Loop\V)");
                     }
                     // The loop counts from 0 to 99 and overwrites one value, so the last number
                     // written is left.
                     return Read(a, K + R"(Loop\V)");
                 },
                 "Text:99"});
    return c;
}

} // namespace sw::test
