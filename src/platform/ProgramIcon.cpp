#include "ProgramIcon.h"

namespace sw {

QIcon ProgramIcon()
{
    // One hand-rendered PNG per size: scaling the large one down would blur
    // the kana at title-bar sizes.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/res/ICON/SILBENWERKER-%1.PNG").arg(size), QSize(size, size));
    return icon;
}

} // namespace sw
