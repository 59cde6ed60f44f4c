#include "SettingsStore.h"

#include <algorithm>

#include "system/PosixFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace sw {

namespace {

// More than any settings file the program writes; a larger one is damaged
// and only its beginning is read.
constexpr qint64 kMaxRead = 16 * 1024 * 1024;

// Sections may hold a backslash ("Silbenwerker\Select"); QSettings would
// read it as a group separator, so it is kept as one INI group name.
QString path(const QString& section, const QString& key)
{
    QString s = section;
    s.replace(u'\\', u'/');
    return s + u'/' + key;
}

// Only a regular file is read (a FIFO would block the start).
QByteArray readSettingsFile(const QString& file)
{
    QFileInfo info(file);
    if (!info.isFile())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // read(n) sets aside all n bytes first: no more than the file holds.
    return f.read(std::clamp<qint64>(f.size(), 0, kMaxRead));
}

// The folder as it really is: the trust rule of the machine folders, applied
// to the resolved path, so a link to a root-owned folder stays allowed.
bool rootOnlyFolder(const QByteArray& dir)
{
    char real[PATH_MAX];
    return ::realpath(dir.constData(), real) && TrustedFolder(real);
}

// Whether Qt's INI reader would decode the value, or an item of it, as a
// serialized QVariant: an item beginning "@Variant(" once Qt took away its
// quotes and escapes (\x41, \101). Such bytes claim sizes that Qt sets aside
// before reading (gigabytes), and the program stores no such value.
bool HoldsVariant(const QByteArray& value)
{
    QByteArrayList items{QByteArray()};
    bool quoted = false;
    bool begun = false;  // blanks count once the item has begun
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            items.append(QByteArray());
            begun = false;
        } else if (c != '\\' || i + 1 == value.size()) {
            if (begun || quoted || (c != ' ' && c != '\t')) {
                items.last() += c;
                begun = true;
            }
        } else {
            const char next = value[i + 1];
            begun = true;
            if (next == '\n' || next == '\r') {
                // A line continued: the break and its pair are left out.
                ++i;
                if (i + 1 < value.size() && value[i + 1] != next && (value[i + 1] == '\n' || value[i + 1] == '\r'))
                    ++i;
                continue;
            }
            const bool hex = next == 'x' || next == 'X';
            if (!hex && (next < '0' || next > '7')) {
                items.last() += '\x01';  // some other escaped character
                ++i;
                continue;
            }
            // Qt reads every digit that follows and keeps the low 16 bits
            // ("\x10040" and "\0100" are "@" too).
            qsizetype j = hex ? i + 2 : i + 1;
            uint code = 0;
            for (; j < value.size(); ++j) {
                const int d = hex ? QByteArrayView("0123456789abcdef").indexOf(char(value[j] | 0x20))
                                  : (value[j] >= '0' && value[j] <= '7' ? value[j] - '0' : -1);
                if (d < 0)
                    break;
                code = (code * (hex ? 16 : 8) + uint(d)) & 0xFFFF;
            }
            items.last() += code > 0 && code < 0x80 ? char(code) : '\x01';
            i = j - 1;
        }
    }
    for (const QByteArray& item : items)
        if (item.startsWith("@Variant("))
            return true;
    return false;
}

// One line as Qt's INI reader takes it, from `from`: it ends at a line
// break (\n or \r) outside quotes that no backslash continues, or at a ';'
// outside quotes, whose comment runs to the next break. Its name ends at
// the first '=' outside quotes.
struct IniLine {
    qsizetype end;     // past its break and comment
    qsizetype body;    // where its text ends
    qsizetype equals;  // -1: none
};

IniLine NextIniLine(const QByteArray& text, qsizetype from)
{
    IniLine l{text.size(), text.size(), -1};
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
            // \r\n and \n\r continue a line as one break.
            if (i + 1 < text.size() && ((text[i] == '\r' && text[i + 1] == '\n') || (text[i] == '\n' && text[i + 1] == '\r')))
                ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '=' && !quoted) {
            if (l.equals < 0)
                l.equals = i;
        } else if ((c == '\n' || c == '\r') && !quoted) {
            l.body = i;
            l.end = i + 1;
            return l;
        } else if (c == ';' && !quoted) {
            l.body = i;
            while (i < text.size() && text[i] != '\n' && text[i] != '\r')
                ++i;
            l.end = std::min(i + 1, text.size());
            return l;
        }
    }
    return l;
}

// Qt decodes an escape such as "\xd800" to half of a surrogate pair, which
// its writer stores as U+FFFD: such a value would change at the next save.
bool BrokenText(const QVariant& v)
{
    const int type = v.metaType().id();
    if (type == QMetaType::QString)
        return !v.toString().isValidUtf16();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList) {
        const QVariantList items = v.toList();
        return std::any_of(items.cbegin(), items.cend(), BrokenText);
    }
    return false;
}

} // namespace

QByteArray IniSettingsStore::CleanText(const QByteArray& bytes)
{
    QByteArray text = bytes;
    const bool le = bytes.startsWith("\xff\xfe");
    if (le || bytes.startsWith("\xfe\xff")) {
        QStringDecoder decode(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = QString(decode(bytes.mid(2))).toUtf8();
    }
    QByteArray out;
    out.reserve(text.size());
    bool brokenSection = false;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype start = from;
        const IniLine l = NextIniLine(text, start);
        const QByteArray line = text.mid(start, l.end - start);
        const QByteArray t = text.mid(start, l.body - start).trimmed();
        from = l.end;
        if (t.startsWith('[')) {
            brokenSection = !t.contains(']');
            if (brokenSection)
                continue;
        } else if (brokenSection) {
            continue;
        } else {
            const QByteArray name = text.mid(start, (l.equals < 0 ? l.body : l.equals) - start);
            if (name.contains('\0') || name.contains("%00") ||
                (l.equals >= 0 && HoldsVariant(text.mid(l.equals + 1, l.body - l.equals - 1))))
                continue;
        }
        out += line;
        if (!line.endsWith('\n') && !line.endsWith('\r'))
            out += '\n';
    }
    return out;
}

bool IniSettingsStore::WriteAllowed(const QString& file, uid_t euid)
{
    if (euid != 0)
        return true;
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    // The nearest folder that exists: the new ones are made below it.
    QString dir = QFileInfo(file).absolutePath();
    while (::lstat(QFile::encodeName(dir).constData(), &st) != 0) {
        if (errno != ENOENT || dir == QLatin1String("/"))
            return false;
        dir = QFileInfo(dir).absolutePath();
    }
    return rootOnlyFolder(QFile::encodeName(dir));
}

IniSettingsStore::IniSettingsStore(const QString& dir, const QString& application)
{
    if (dir.isEmpty())
        return;
    file_ = dir + u'/' + application + QStringLiteral(".ini");
    const QByteArray text = CleanText(readSettingsFile(file_));
    // No file yet (a first start): no folder to make for a reader with
    // nothing to read.
    if (text.trimmed().isEmpty())
        return;
    // Qt's INI reader works on a cleaned copy in a private folder, gone
    // again before the window exists; the real file is only replaced, as a
    // whole, by flush().
    QTemporaryDir work;
    if (!work.isValid())
        return;
    const QString copy = work.filePath(QStringLiteral("settings.ini"));
    QFile f(copy);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0)
        return;
    f.close();
    const QSettings read(copy, QSettings::IniFormat);
    // Junk can hold a line with no name at all: nothing to read or keep.
    // Qt hands a name with stray slashes ("Set.NumOfQuest//") over as it
    // stands but writes it as the plain name, where it would take the place
    // of that key's saved value: it is kept as the plain name, after the key
    // itself if both are there.
    for (const QString& key : read.allKeys()) {
        const QString plain = key.split(u'/', Qt::SkipEmptyParts).join(u'/');
        if (plain.isEmpty() || (plain != key && values_.contains(plain)))
            continue;
        const QVariant value = read.value(key);
        if (BrokenText(value))
            continue;
        values_.insert(plain, value);
    }
}

IniSettingsStore::~IniSettingsStore() = default;

QString IniSettingsStore::GetSetting(const QString& section, const QString& key, const QString& defaultText)
{
    const QString p = path(section, key);
    if (const auto it = pending_.constFind(p); it != pending_.cend())
        return *it;
    const QVariant v = values_.value(p);
    if (!v.isValid())
        return defaultText;
    // A line with commas is a list to Qt: it reads as its items joined as the
    // file shows them. Qt gives the same items back as a string list or as a
    // variant list, depending on how they were written ("@x" or "@@x"), so
    // both read alike, also after a save. A list holding something other
    // than text, and any other non-text value, reads as the default.
    const int type = v.metaType().id();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList) {
        QStringList items;
        for (const QVariant& item : v.toList()) {
            if (item.metaType().id() != QMetaType::QString)
                return defaultText;
            items << item.toString();
        }
        return items.join(QStringLiteral(", "));
    }
    if (v.canConvert<QString>())
        return v.toString();
    return defaultText;
}

void IniSettingsStore::SaveSetting(const QString& section, const QString& key, const QString& text)
{
    pending_.insert(path(section, key), text);
}

void IniSettingsStore::flush()
{
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
        values_.insert(it.key(), it.value());
    pending_.clear();
    if (file_.isEmpty())
        return;
    // The text as Qt's INI writer makes it, from all values at once.
    QByteArray text;
    {
        QTemporaryDir work;
        if (!work.isValid())
            return;
        const QString copy = work.filePath(QStringLiteral("settings.ini"));
        {
            QSettings out(copy, QSettings::IniFormat);
            for (auto it = values_.cbegin(); it != values_.cend(); ++it)
                out.setValue(it.key(), it.value());
            out.sync();
            if (out.status() != QSettings::NoError)
                return;
        }
        QFile f(copy);
        if (!f.open(QIODevice::ReadOnly))
            return;
        text = f.readAll();
    }

    const uid_t euid = ::geteuid();
    if (!WriteAllowed(file_, euid))
        return;
    QDir().mkpath(QFileInfo(file_).absolutePath());
    // Checked again: the folders made just now must be as safe.
    if (!WriteAllowed(file_, euid))
        return;
    // QSaveFile names its temporary "<file>.XXXXXX" beside the file its
    // link names (where the file system has no unnamed files, from the
    // start; else just before the rename); a save killed while it has that
    // name leaves it there for the next save.
    QFileInfo target(file_);
    for (int depth = 0; depth < 128 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    RemoveStaleTemporaries(QFile::encodeName(target.absolutePath()).toStdString(),
                           QFile::encodeName(target.fileName()).toStdString() + '.');
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly))
        return;
    // An unnamed temporary has no link yet: what is held here is the file.
    HoldTemporary(out.handle());
    // Qt closes its descriptor before the rename: this copy keeps the lock
    // until the file has its name.
    const int held = ::dup(out.handle());
    // commit() does not see a failed write of its own buffer (a full disk)
    // and would put an empty file in place: flush and check first.
    if (out.write(text) == text.size() && out.flush())
        out.commit();
    else
        out.cancelWriting();
    if (held >= 0)
        ::close(held);
}

} // namespace sw
