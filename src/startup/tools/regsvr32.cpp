// regsvr32 [/s] [/u] FILE: registers a control-pack file machine-wide from
// the registration data it carries, or with /u removes its registration.
#include "startup/PackTools.h"

int main(int argc, char** argv)
{
    return sw::RegSvr32Tool(sw::NativeHiveStorage(), std::vector<std::string>(argv, argv + argc), stdout, stderr);
}
