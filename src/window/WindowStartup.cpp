#include "WindowStartup.h"

#include "Chrome.h"
#include "MainWindow.h"
#include "ProgVersion.h"
#include "ScreenFit.h"
#include "platform/SettingsStore.h"
#include "SettingsTable.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/ProgramIcon.h"
#include "sound/Sound.h"

#include <QEvent>
#include <QLocale>
#include <QTimer>

namespace sw {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Runs then once the window's first frame is painted and shown (a second at
// the most, should it never be painted), for what need not delay that frame.
class AfterFirstFrame final : public QObject {
public:
    AfterFirstFrame(QWidget* window, std::function<void()> then) : QObject(window), then_(std::move(then))
    {
        window->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { Run(); });
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Queued: the frame reaches the screen when the paint event is done.
        if (e->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { Run(); });
        return false;
    }

private:
    void Run()
    {
        if (auto then = std::exchange(then_, nullptr)) {
            then();
            deleteLater();
        }
    }
    std::function<void()> then_;
};

QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

WindowStartup::WindowStartup(MainWindow& w, Parts parts, Services s, SettingsStore& settings, const StartupFlags& flags,
                             const DrillKind& kind)
    : w_(w), p_(parts), s_(s), settings_(settings), flags_(flags), kind_(kind)
{
}

SettingsTarget WindowStartup::target()
{
    return SettingsTarget{p_.form.chart, p_.view, *p_.form.tMax, p_.selectHintShown, p_.metrics, {}, false, {}};
}

QString WindowStartup::Caption(const StartupFlags& flags)
{
    QString caption = QStringLiteral(" Dr.Quendel's Silbenwerker (Hiragana/Katakana)");
    if (flags.AdminRights)
        caption += QStringLiteral(" ^");
    else if (flags.MachinePackFound)
        caption += QStringLiteral(" °");
    caption += QStringLiteral("  v") + ProgVersion();
    return caption;
}

QString WindowStartup::Caption(const StartupFlags& flags, const DrillKind& kind)
{
    return Caption(flags) + KindCaption(kind);
}

QString WindowStartup::ScreenMessage(double w, double h)
{
    return QStringLiteral("  Fehler:      Silbenwerker konnte nicht gestartet werden!  ") + kCrLf +
           QStringLiteral("  Ursache:   Die Bildschirmauflösung ") + shortest(w) + u'x' + shortest(h) +
           QStringLiteral(" ist zu gering.  ") + kCrLf + kCrLf +
           QStringLiteral("  Lösung:    Sie benötigen eine Auflösung von mind. 1024x600.  ") + kCrLf + kCrLf +
           QStringLiteral("  Stellen Sie, falls möglich, die Auflösung in der System-  ") + kCrLf +
           QStringLiteral("  Steuerung unter Anzeige auf einen höheren Wert ein.  ") + kCrLf + kCrLf +
           QStringLiteral("  Vielen Dank! ");
}

bool WindowStartup::Load()
{
    Form& f = p_.form;
    ChartView& view = p_.view;
    const int tx = p_.metrics.perPixelX;
    const int ty = p_.metrics.perPixelY;

    // 1-2: the generator is seeded by the drill itself; twips were measured
    // when the window was built.
    w_.setWindowTitle(Caption(flags_, kind_));
    // 4: parked far off-screen at its run-time size until it is placed.
    w_.move(-983025 / tx, -983025 / ty);
    SetFormSize(&w_, 965, 615);
    f.chart.fT[5]->move(f.chart.fT[1]->pos());
    f.chart.fT[6]->move(f.chart.fT[2]->pos());
    view.SetChar(QString());
    f.chart.uoSys[0]->setValue(true);

    // The check counts device pixels; the layout follows the window pixels
    // of the scale the program runs at.
    const QSize device = s_.platform.screenDevicePixels();
    if (FitScreen(device, 1.0).tooSmall) {
        s_.dialogs.MsgBox(ScreenMessage(device.width(), device.height()), QStringLiteral(" Silbenwerker  Fehler"),
                          MsgIcon::Critical, MsgButtons::Ok, MsgResult::Ok);
        return false;
    }
    const double scale = s_.platform.screenScale() > 0 ? s_.platform.screenScale() : 1.0;
    const double W = device.width() / scale;
    const double H = device.height() / scale;
    if (w_.height() > H)
        NetbookLayout(W);
    else
        NormalLayout();

    view.kanaFont = KanaFont{};
    w_.LoadData();
    w_.Init();
    SettingsTarget t = target();
    RestoreSettings(settings_, SettingsGroup::Options, t);

    view.ClearBut();
    s_.platform.processEvents();
    w_.update();
    w_.show();
    // The icon's images and the greeting's sound wait for the first frame.
    const bool greet = view.speechOn();
    new AfterFirstFrame(&w_, [this, greet] {
        w_.setWindowIcon(ProgramIcon());
        if (greet) {
            s_.sound.StopSound();
            s_.sound.PlayResSound(QStringLiteral("WAV-TEXT"), QStringLiteral("Konnichiwa"), SND_ASYNC);
        }
    });
    return true;
}

void WindowStartup::NetbookLayout(double screenW)
{
    Form& f = p_.form;
    const int tx = p_.metrics.perPixelX;
    const int ty = p_.metrics.perPixelY;
    w_.setWindowTitle(w_.windowTitle() + QStringLiteral("  -  Netbook Mode"));
    SetBorderStyle(&w_, bsNone);
    const QSize screen = s_.platform.screenSize();
    w_.setGeometry(0, 0, screen.width(), screen.height());
    p_.chrome.setNetbookMode();
    const int clientW = w_.width() * tx;
    f.cClose->setFontName(QStringLiteral("Marlett"));
    f.cClose->setTop(2 * ty);
    f.cClose->setLeft(clientW - f.cClose->Width() - 2 * tx);
    f.cClose->show();
    f.cMin->setFontName(QStringLiteral("Marlett"));
    if (screenW > 1024) {
        f.cMin->setTop(2 * ty);
        f.cMin->setLeft(clientW - f.cMin->Width() - f.cClose->Width() - 4 * tx);
    } else {
        f.cMin->setTop(f.cClose->Top() + f.cClose->Width() + tx);
        f.cMin->setLeft(clientW - f.cMin->Width() - 2 * tx);
    }
    f.cMin->show();
    f.fShadow->show();
    f.fLight->show();
    f.pCap->show();
    f.cClose->raise();
    f.cMin->raise();
    f.pCap->raise();
    p_.chrome.Form_Resize();
}

void WindowStartup::NormalLayout()
{
    SettingsTarget t = target();
    RestoreSettings(settings_, SettingsGroup::Position, t);
    w_.move(KeepOnScreen(t.storedPosition, w_.size(), s_.platform.screenAreas()));
    p_.form.fMain->setGeometry(0, 0, w_.width(), w_.height());
}

void WindowStartup::Unload()
{
    SettingsTarget t = target();
    if (!p_.chrome.netbookMode()) {
        // Taken before the restore: a window manager moves the window back
        // only later, so x() and y() would still give the maximized place.
        t.framePosition = NormalFramePosition(w_);
        if (w_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
            w_.showNormal();
        SaveSettings(settings_, SettingsGroup::Position, t);
    }
    w_.hide();
    s_.platform.processEvents();
    SaveSettings(settings_, SettingsGroup::Options, t);
    settings_.flush();
    if (p_.view.speechOn())
        s_.sound.PlayResSound(QStringLiteral("WAV-TEXT"), QStringLiteral("Sayonara"), SND_SYNC);
}

} // namespace sw
