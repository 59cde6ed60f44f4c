#include "ResourceStore.h"

#include <QFile>

namespace sw {

QByteArray EmbeddedResources::load(const QString& type, const QString& name) const
{
    // A name must not walk out of its type's folder.
    if (type.isEmpty() || name.isEmpty() || type.contains(u'/') || name.contains(u'/'))
        return {};
    QFile file(QStringLiteral(":/res/%1/%2").arg(type.toUpper(), name.toUpper()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const EmbeddedResources& EmbeddedResources::instance()
{
    static const EmbeddedResources store;
    return store;
}

} // namespace sw
