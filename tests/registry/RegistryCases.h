#pragma once
// The registry cases every registry layer must pass: the platform's own
// registry (under Wine in the test run) and the hive files of other systems.
#include "system/RegistryApi.h"

#include <functional>
#include <string>
#include <vector>

namespace sw::test {

struct RegistryCase {
    std::string name;
    std::function<std::string(RegistryApi&)> run;
    std::string expected;
};

std::vector<RegistryCase> RegistryCases();

} // namespace sw::test
