#pragma once
#include <QString>

#include <memory>

class QSettings;

namespace sw {

// The per-user settings store: texts by application, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString GetSetting(const QString& section, const QString& key, const QString& defaultText) = 0;
    virtual void SaveSetting(const QString& section, const QString& key, const QString& text) = 0;
    // Writes what was saved; the previous file stays intact if that fails.
    virtual void flush() = 0;
};

// An INI file <dir>/<application>.ini; sections become INI groups.
class IniSettingsStore final : public SettingsStore {
public:
    IniSettingsStore(const QString& dir, const QString& application);
    ~IniSettingsStore() override;
    QString GetSetting(const QString& section, const QString& key, const QString& defaultText) override;
    void SaveSetting(const QString& section, const QString& key, const QString& text) override;
    void flush() override;
    QString fileName() const;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace sw
