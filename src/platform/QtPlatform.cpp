#include "QtPlatform.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

namespace sw {

QDateTime QtPlatform::now() const
{
    return QDateTime::currentDateTime();
}

qint64 QtPlatform::utcMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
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

void QtPlatform::beep()
{
    QApplication::beep();
}

QSize QtPlatform::screenSize() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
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

QString QtPlatform::settingsDir() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

MsgResult QtDialogs::MsgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                            MsgResult defaultButton)
{
    // Over the window that asks, where there is one.
    QMessageBox box(QApplication::activeWindow());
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
