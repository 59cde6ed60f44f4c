#include "SettingsStore.h"

#include <QSettings>

namespace sw {

namespace {

// Sections may hold a backslash ("Silbenwerker\Select"); QSettings would
// read it as a group separator, so it is kept as one INI group name.
QString path(const QString& section, const QString& key)
{
    QString s = section;
    s.replace(u'\\', u'/');
    return s + u'/' + key;
}

} // namespace

IniSettingsStore::IniSettingsStore(const QString& dir, const QString& application)
    : settings_(std::make_unique<QSettings>(dir + u'/' + application + QStringLiteral(".ini"), QSettings::IniFormat))
{
}

IniSettingsStore::~IniSettingsStore() = default;

QString IniSettingsStore::GetSetting(const QString& section, const QString& key, const QString& defaultText)
{
    const QVariant v = settings_->value(path(section, key));
    if (!v.isValid())
        return defaultText;
    // A value that is a list or other non-text reads as its text form, or the default.
    if (v.canConvert<QString>())
        return v.toString();
    return defaultText;
}

void IniSettingsStore::SaveSetting(const QString& section, const QString& key, const QString& text)
{
    settings_->setValue(path(section, key), text);
}

void IniSettingsStore::flush()
{
    settings_->sync();
}

QString IniSettingsStore::fileName() const
{
    return settings_->fileName();
}

} // namespace sw
