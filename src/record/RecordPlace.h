#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace sw {

enum class RecordState;

// Where root may make or write a file of the record's: the nearest folder of
// it that exists is, resolved, one that only root may change (the rule of the
// settings and the machine folders), the missing folders below it are made
// (0700) when makeFolders, and the file and each file named file + suffix is
// absent or root's own, no link, and writable by nobody else. Returns the
// file's path in its resolved folder, so no link is followed again; "" when
// root must not write there. A path that cannot be (a file where a folder
// goes) comes back as it is, for the open to fail. For other users: file as
// it is, nothing made.
QString TrustedPlace(const QString& file, const QStringList& suffixes, bool makeFolders);

// Why an earlier run's record went off.
struct PastFailure {
    QDateTime at;
    RecordState state;
    QString detail;  // the moved-aside file's name, or SQLite's words
};

// The note beside the record where a run says why its record went off, read
// by the next record window. One block, made while the disk has room, that a
// note overwrites in place: it still fits when the disk is full. Opened as
// the settings' files are: never through a link, as root only root's own.
class RecordStatusFile {
public:
    static constexpr int kBlock = 4096;
    explicit RecordStatusFile(QString path) : path_(std::move(path)) {}
    QString path() const { return path_; }

    // Makes the empty block when the file is absent.
    bool reserve() const;
    // Adds a note; the oldest go when the block is full.
    bool note(const PastFailure& failure) const;
    // The notes, oldest first; lines that are no note are skipped.
    QList<PastFailure> read() const;
    // Drops these notes (as read() gave them), keeping the block's room and
    // any note added since.
    bool forget(const QList<PastFailure>& seen) const;

private:
    bool write(const QByteArray& text) const;
    QString path_;
};

} // namespace sw
