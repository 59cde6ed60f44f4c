#pragma once
#include "Dialogs.h"
#include "Platform.h"

#include <QPointer>
#include <QWidget>

namespace sw {

// The platform as Qt gives it on a desktop (Linux and others).
class QtPlatform final : public Platform {
public:
    QDateTime now() const override;
    qint64 utcMs() const override;
    qint64 monotonicMs() const override;
    void sleepMs(int ms) override;
    void processEvents() override;
    void post(QObject* context, std::function<void()> f) override;
    void beep() override;
    QSize screenSize() const override;
    double screenScale() const override;
    QSize screenDevicePixels() const override;
    QList<QRect> screenAreas() const override;
    QList<QRect> availableAreas() const override;
    QSize availableDevicePixels() const override;
    double logicalDpiX() const override;
    double logicalDpiY() const override;
    QString settingsDir() const override;
};

// The folder of the settings file: $XDG_CONFIG_HOME, else $HOME/.config,
// else the home of the user database's entry; "" when none is absolute.
QString ConfigHome(const QByteArray& xdgConfigHome, const QByteArray& home, const QByteArray& userDbHome);

// Message boxes with the system's German button texts, centred over the
// owner window while it is shown.
class QtDialogs final : public Dialogs {
public:
    void setOwner(QWidget* window) { owner_ = window; }
    MsgResult MsgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                     MsgResult defaultButton) override;

private:
    QPointer<QWidget> owner_;
};

} // namespace sw
