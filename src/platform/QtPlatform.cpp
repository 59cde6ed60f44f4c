#include "QtPlatform.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <chrono>

#include <pwd.h>
#include <unistd.h>

namespace sw {

namespace {

// QMessageBox takes its final size only when it is shown, after Qt placed
// it for its first size: it then hangs off-centre. Centre it again before
// it is mapped.
class CentredBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        if (const QWidget* owner = parentWidget()) {
            QRect r = geometry();
            r.moveCenter(owner->window()->geometry().center());
            // Wholly on the owner's screen, as Qt's own placing keeps it.
            if (const QScreen* screen = owner->screen()) {
                const QRect desk = screen->availableGeometry();
                r.moveLeft(std::max(desk.left(), std::min(r.left(), desk.right() + 1 - r.width())));
                r.moveTop(std::max(desk.top(), std::min(r.top(), desk.bottom() + 1 - r.height())));
            }
            move(r.topLeft());
        }
    }
};

} // namespace

QDateTime QtPlatform::now() const
{
    return QDateTime::currentDateTime();
}

qint64 QtPlatform::utcMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 QtPlatform::monotonicMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void QtPlatform::sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void QtPlatform::processEvents()
{
    QCoreApplication::processEvents();
}

void QtPlatform::post(QObject* context, std::function<void()> f)
{
    QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

void QtPlatform::beep()
{
    QApplication::beep();
}

QSize QtPlatform::screenSize() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}

double QtPlatform::screenScale() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->devicePixelRatio() : 1.0;
}

QSize QtPlatform::screenDevicePixels() const
{
    // Qt gives the size in window pixels rounded from the device pixels;
    // scaling back is exact at scale 1 and within a pixel otherwise.
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() * s->devicePixelRatio() : QSize(1024, 768);
}

QList<QRect> QtPlatform::screenAreas() const
{
    QList<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens())
        areas << s->geometry();
    return areas;
}

QList<QRect> QtPlatform::availableAreas() const
{
    QList<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens())
        areas << s->availableGeometry();
    return areas;
}

QSize QtPlatform::availableDevicePixels() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().size() * s->devicePixelRatio() : QSize(1024, 768);
}

double QtPlatform::logicalDpiX() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double QtPlatform::logicalDpiY() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

QString ConfigHome(const QByteArray& xdgConfigHome, const QByteArray& home, const QByteArray& userDbHome)
{
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say; so is a
    // relative HOME (it would name a folder below wherever the program runs).
    if (xdgConfigHome.startsWith('/'))
        return QFile::decodeName(xdgConfigHome);
    for (const QByteArray& h : {home, userDbHome})
        if (h.startsWith('/'))
            return QFile::decodeName(h == "/" ? QByteArray() : h) + QStringLiteral("/.config");
    return {};
}

QString QtPlatform::settingsDir() const
{
    const struct passwd* pw = ::getpwuid(::geteuid());
    return ConfigHome(qgetenv("XDG_CONFIG_HOME"), qgetenv("HOME"), pw && pw->pw_dir ? QByteArray(pw->pw_dir) : QByteArray());
}

MsgResult QtDialogs::MsgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                            MsgResult defaultButton)
{
    // Over the program's window once it is shown; the active window is no
    // guide, as right after a box closes there may be none.
    QWidget* parent = owner_ && owner_->isVisible() && !owner_->isMinimized() ? owner_.data() : nullptr;
    CentredBox box(parent);
    box.setWindowTitle(title);
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultButton == MsgResult::No ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    const int r = box.exec();
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return r == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

} // namespace sw
