#pragma once
#include "Dialogs.h"
#include "Platform.h"

namespace sw {

// The platform as Qt gives it on a desktop (Linux and others).
class QtPlatform final : public Platform {
public:
    QDateTime now() const override;
    qint64 utcMs() const override;
    void sleepMs(int ms) override;
    void processEvents() override;
    void beep() override;
    QSize screenSize() const override;
    double logicalDpiX() const override;
    double logicalDpiY() const override;
    QString settingsDir() const override;
};

// Message boxes with the system's German button texts.
class QtDialogs final : public Dialogs {
public:
    MsgResult MsgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                     MsgResult defaultButton) override;
};

} // namespace sw
