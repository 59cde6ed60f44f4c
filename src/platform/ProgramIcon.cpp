#include "ProgramIcon.h"

#include <QImageReader>
#include <QPixmap>

namespace sw {

QIcon ProgramIcon()
{
    // One hand-rendered PNG per size: scaling the large one down would blur
    // the kana at title-bar sizes. Read as PNG outright: guessing the format
    // would load every image plugin Qt has.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImageReader reader(QStringLiteral(":/res/ICON/SILBENWERKER-%1.PNG").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace sw
