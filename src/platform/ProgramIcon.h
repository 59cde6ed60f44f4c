#pragma once
#include <QIcon>

namespace sw {

// The program's icon in all its embedded sizes: the window icon and the icon
// of the netbook layout's caption strip.
QIcon ProgramIcon();

} // namespace sw
