/*
 * Decides where a root run may put the record's files, and keeps the small note file that tells
 * why earlier runs stopped recording. RecordStore asks TrustedPlace for the path before it opens
 * the database, then reads the old notes, reserves the block and adds a note when it fails. Line()
 * turns a failure into one line of text and read() turns it back; forget() compares notes through
 * that same text. The block is written from offset 0 and filled up with newlines, so its size
 * stays the same while its notes change.
 */
#include "RecordPlace.h"

#include "RecordStore.h"
#include "system/PosixFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sw {

namespace {

std::string Encoded(const QString& s) { return QFile::encodeName(s).toStdString(); }

// The file's words for each state; a word it does not know is no note.
constexpr struct {
    // On has no word, so Line() gives nothing for it and note() refuses it. The words are stored
    // in the file: after renaming one, read() would skip the notes written with the old word.
    RecordState state;
    const char* word;
} kWords[] = {
    {RecordState::Damaged, "damaged"},         {RecordState::Locked, "locked"},
    {RecordState::Unavailable, "unavailable"}, {RecordState::TooNew, "too-new"},
    {RecordState::WriteFailed, "write-failed"}, {RecordState::Refused, "refused"},
    {RecordState::WrongTables, "wrong-tables"},
};

// In UTF-16 units, each at most three UTF-8 bytes: 900 bytes, with up to 20 digits, a 12-character
// word, two spaces and a newline 935. So one note fits the 4096-byte block, which the loop in
// note() relies on.
constexpr int kMaxDetail = 300;

QList<QByteArray> NoteLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    // The newlines that fill up the block split into empty pieces and are dropped. Kept lines stay
    // untrimmed, because read() counts byte positions in them.
    for (const QByteArray& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    return lines;
}

bool WriteAt(int fd, const QByteArray& bytes)
{
    // Short writes are continued from where they stopped. Nothing is truncated: a file longer than
    // `bytes` keeps its tail, so the callers pass a whole block.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray ReadBlock(int fd)
{
    QByteArray text(RecordStatusFile::kBlock, '\0');
    qsizetype got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + got, size_t(text.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    text.truncate(got);
    return text;
}

// "<ms since the epoch> <word> <detail>\n"; "" for a state without a word.
QByteArray Line(const PastFailure& f)
{
    const char* word = nullptr;
    for (const auto& w : kWords)
        if (w.state == f.state)
            word = w.word;
    if (!word)
        return {};
    QString detail = f.detail.left(kMaxDetail);
    // A line break would split the note in two when it is read back. Spaces may stay: read() takes
    // all that follows the second one as the detail.
    for (QChar& c : detail)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    return QByteArray::number(f.at.toMSecsSinceEpoch()) + ' ' + word + ' ' + detail.toUtf8() + '\n';
}

} // namespace

QString TrustedPlace(const QString& file, const QStringList& suffixes, bool makeFolders)
{
    if (file.isEmpty())
        return {};
    if (!RunningAsRoot())
        return file;
    const QString abs = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const qsizetype cut = abs.lastIndexOf(u'/');
    const QString name = abs.mid(cut + 1);
    if (cut < 0 || name.isEmpty())
        return {};
    QString dir = cut > 0 ? abs.left(cut) : QStringLiteral("/");
    QStringList missing;
    struct stat st {};
    // Climbs to the nearest folder that exists. For /srv/a/b/r.sqlite with only /srv there,
    // `missing` becomes [a, b] and `dir` /srv; prepending keeps the parent before its child for
    // the making below.
    while (::lstat(QFile::encodeName(dir).constData(), &st) != 0) {
        // A file where a folder goes: nothing can be made or opened below it.
        if (errno == ENOTDIR)
            return file;
        if (errno != ENOENT || dir == QLatin1String("/"))
            return {};
        const qsizetype c = dir.lastIndexOf(u'/');
        missing.prepend(dir.mid(c + 1));
        dir = c > 0 ? dir.left(c) : QStringLiteral("/");
    }
    if (!missing.isEmpty() && !makeFolders)
        return {};
    char real[PATH_MAX];
    if (!::realpath(QFile::encodeName(dir).constData(), real) || !TrustedFolder(real))
        return {};
    // Nobody else may add to a trusted folder: what is made in it is ours.
    std::string folder = real;
    for (const QString& m : missing) {
        folder = (folder == "/" ? std::string() : folder) + "/" + Encoded(m);
        if (!MakeFolder(folder, 0700))
            return {};
    }
    if (!TrustedFolder(folder))
        return {};
    const std::string base = (folder == "/" ? std::string() : folder) + "/" + Encoded(name);
    QStringList all = suffixes;
    // The empty suffix puts the file itself through the same check as its companions.
    all.prepend(QString());
    for (const QString& suffix : all) {
        const std::string f = base + Encoded(suffix);
        if (::lstat(f.c_str(), &st) == 0) {
            // Root's own folder in the way makes the open fail; anything else
            // but a plain file (a link, a FIFO) is not opened.
            if ((!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) || st.st_uid != 0 ||
                (st.st_mode & (S_IWGRP | S_IWOTH)))
                return {};
        } else if (errno != ENOENT) {
            return {};
        }
    }
    return QFile::decodeName(QByteArray::fromStdString(base));
}

bool RecordStatusFile::write(const QByteArray& text) const
{
    const int fd = OpenTrusted(Encoded(path_), O_RDWR | O_CREAT, 0644);
    if (fd < 0)
        return false;
    QByteArray block = text.left(kBlock);
    // Filling up takes the block's full room on disk now, so that later notes overwrite instead of
    // growing the file.
    block.append(kBlock - block.size(), '\n');
    const bool ok = WriteAt(fd, block) && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

bool RecordStatusFile::reserve() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) == 0 && st.st_size >= kBlock)
        return true;
    // A file shorter than the block is written back at full size with the notes it had.
    const std::optional<std::string> had = ReadFileCapped(Encoded(path_), kBlock);
    return write(had ? QByteArray::fromStdString(*had) : QByteArray());
}

bool RecordStatusFile::note(const PastFailure& failure) const
{
    const QByteArray line = Line(failure);
    if (line.isEmpty())
        return false;
    // Read and rewrite through one descriptor: the note must not need a
    // new file, which a full disk would refuse.
    const int fd = OpenTrusted(Encoded(path_), O_RDWR | O_CREAT, 0644);
    if (fd < 0)
        return false;
    QList<QByteArray> lines = NoteLines(ReadBlock(fd));
    lines.append(line.chopped(1));
    QByteArray text;
    // Drops the oldest line and joins again until the text fits. It ends at the latest with the
    // new note alone.
    do {
        text = lines.join('\n') + '\n';
        if (text.size() > kBlock)
            lines.removeFirst();
    } while (text.size() > kBlock && !lines.isEmpty());
    text.append(kBlock - text.size(), '\n');
    const bool ok = WriteAt(fd, text) && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

QList<PastFailure> RecordStatusFile::read() const
{
    QList<PastFailure> out;
    const std::optional<std::string> text = ReadFileCapped(Encoded(path_), kBlock);
    if (!text)
        return out;
    for (const QByteArray& line : NoteLines(QByteArray::fromStdString(*text))) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 2)
            continue;
        bool ok = false;
        const qint64 ms = parts[0].toLongLong(&ok);
        if (!ok)
            continue;
        for (const auto& w : kWords)
            if (parts[1] == w.word) {
                // Two for the spaces: in "1700000000000 damaged x y" the detail starts at 13 + 7 +
                // 2 = 22.
                const qsizetype start = parts[0].size() + parts[1].size() + 2;
                out.append({QDateTime::fromMSecsSinceEpoch(ms), w.state,
                            QString::fromUtf8(line.mid(start)).left(kMaxDetail)});
            }
    }
    return out;
}

bool RecordStatusFile::forget(const QList<PastFailure>& seen) const
{
    struct stat st {};
    // No file means nothing to forget, which counts as done and makes no block.
    if (::lstat(QFile::encodeName(path_).constData(), &st) != 0)
        return errno == ENOENT;
    QByteArray kept;
    for (const PastFailure& f : read()) {
        const QByteArray line = Line(f);
        // Compared as written lines, so a detail that was cut or had its line breaks replaced on
        // writing still matches the caller's copy.
        const bool shown =
            std::any_of(seen.cbegin(), seen.cend(), [&](const PastFailure& s) { return Line(s) == line; });
        if (!shown)
            kept += line;
    }
    return write(kept);
}

} // namespace sw
