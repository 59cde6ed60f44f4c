// The registry cases against the platform's own registry; run under Wine.
#include "RegistryCases.h"

#include "system/RegistryWin32.h"

#include <cstdio>

// Runs each registry case in turn against one shared registry object and compares the text it
// returns with the expected text. The exit code is 1 as soon as one case failed.
int main()
{
    sw::Win32Registry api;
    int passed = 0, failed = 0;
    for (const auto& c : sw::test::RegistryCases()) {
        const std::string got = c.run(api);
        if (got == c.expected) {
            ++passed;
        } else {
            ++failed;
            std::printf("FAIL %s\n  expected: %s\n  got:      %s\n", c.name.c_str(), c.expected.c_str(),
                        got.c_str());
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
