#include "KanaModel.h"

#include <QFile>

static void initKanaModel() { Q_INIT_RESOURCE(kanamodel); }

namespace sw {

QByteArray ShippedKanaModel()
{
    initKanaModel();
    QFile f(QStringLiteral(":/handwriting/kana.model"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace sw
