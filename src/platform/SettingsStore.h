#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <sys/types.h>

namespace sw {

// The per-user settings store: texts by application, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString GetSetting(const QString& section, const QString& key, const QString& defaultText) = 0;
    virtual void SaveSetting(const QString& section, const QString& key, const QString& text) = 0;
    // Writes what was saved, all of it in one commit; the previous file
    // stays intact if that fails.
    virtual void flush() = 0;
};

// An INI file <dir>/<application>.ini; sections become INI groups. The file
// is read once; saved texts stay in memory until flush(), so no event
// processing in between can commit part of them.
class IniSettingsStore final : public SettingsStore {
public:
    IniSettingsStore(const QString& dir, const QString& application);
    ~IniSettingsStore() override;
    QString GetSetting(const QString& section, const QString& key, const QString& defaultText) override;
    void SaveSetting(const QString& section, const QString& key, const QString& text) override;
    void flush() override;
    QString fileName() const { return file_; }

    // The file's bytes as the INI reader is given them: UTF-16 with a
    // byte-order mark becomes UTF-8, and the lines that no key can be read
    // from (under a section header without its "]", names holding a NUL)
    // are dropped, so a save does not bring them back into a section.
    static QByteArray CleanText(const QByteArray& bytes);
    // Whether a process with this effective user may write the settings
    // file: root writes through no link and into no folder that another
    // user could change.
    static bool WriteAllowed(const QString& file, uid_t euid);

private:
    QString file_;
    QMap<QString, QVariant> values_;  // what the file holds, by group/key
    QMap<QString, QString> pending_;
};

} // namespace sw
