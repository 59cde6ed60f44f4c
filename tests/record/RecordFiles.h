#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

namespace sw::test {

// The file's bytes as they are on disk; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace sw::test
