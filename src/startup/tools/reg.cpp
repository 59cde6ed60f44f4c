// reg import FILE: applies a registry-editor file, deletion entries included.
#include "startup/PackTools.h"

int main(int argc, char** argv)
{
    return sw::RegTool(sw::NativeHiveStorage(), std::vector<std::string>(argv, argv + argc), stdout, stderr);
}
