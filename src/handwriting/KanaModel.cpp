#include "KanaModel.h"

#include <QFile>

// Registered once, before the first read (a static library's resources
// are not always linked in with their initializer).
static void initKanaModel()
{
    static const bool once = [] {
        Q_INIT_RESOURCE(kanamodel);
        return true;
    }();
    (void)once;
}

namespace sw {

QByteArray ShippedKanaModel()
{
    initKanaModel();
    QFile f(QStringLiteral(":/handwriting/kana.model"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace sw
