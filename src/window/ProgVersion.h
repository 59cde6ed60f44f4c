#pragma once
#include <QString>

namespace sw {

// "1.30" for the shipped program: major, minor in two digits, and a suffix
// by revision (letters, Alpha, Beta, "ß").
QString ProgVersion(int major = 1, int minor = 30, int revision = 0);

} // namespace sw
