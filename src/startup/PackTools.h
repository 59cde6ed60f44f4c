#pragma once
// What our regsvr32 and reg do, as calls: the tools' own main() and the
// start-up (which runs them in-process rather than starting a process per
// step) share this one code. Not on Windows, which has the real tools.
#include "system/RegistryFile.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace sw {

// regsvr32 [/s] [/u] FILE, args[0] the program's name. out and err take
// what the tool prints (nullptr: nothing). The tool's exit status.
int RegSvr32Tool(HiveStorage& hives, const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
// reg import FILE, likewise.
int RegTool(HiveStorage& hives, const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The tool args[0] names ("RegSvr32.exe", "reg", any case, with or without
// ".exe"), run in-process and silent; nullopt for any other program.
std::optional<int> RunPackTool(HiveStorage& hives, const std::vector<std::string>& args);

} // namespace sw
