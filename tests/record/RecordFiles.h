#pragma once
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

#include <sys/stat.h>

namespace sw::test {

// The file's bytes as they are on disk; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry below dir, links not followed: kind, owner, mode and the bytes
// of each file. Equal snapshots: nothing was made, changed or written.
inline QMap<QString, QByteArray> Snapshot(const QString& dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QByteArray entry = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(st.st_uid) + ' ';
        if (S_ISREG(st.st_mode))
            entry += ReadAll(path);
        else if (S_ISLNK(st.st_mode))
            entry += QFile::encodeName(QFile::symLinkTarget(path));
        out.insert(path, entry);
    }
    return out;
}

} // namespace sw::test
