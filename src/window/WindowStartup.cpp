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

#include <cmath>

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

// Asks `check` again after every move of the window until it says it is
// done: on a busy machine the window manager may frame the window only after
// its first frame, and framing it moves it.
class UntilDone final : public QObject {
public:
    UntilDone(QWidget* window, std::function<bool()> check) : QObject(window), check_(std::move(check))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Move && check_ && check_()) {
            check_ = nullptr;
            deleteLater();
        }
        return false;
    }

private:
    std::function<bool()> check_;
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
    return SettingsTarget{p_.form.chart, p_.view, *p_.form.tMax, p_.selectHintShown, p_.metrics, {}, {}, false, {}};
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

    // The netbook layout's caption strip shows the icon: drawn with it
    // before the first frame, the strip is not drawn a second time after it.
    const bool netbook = p_.chrome.netbookMode();
    if (netbook) {
        w_.setWindowIcon(ProgramIcon());
        p_.chrome.SetCaption();
    }

    view.ClearBut();
    s_.platform.processEvents();
    w_.update();
    w_.show();
    // The icon's images and the greeting's sound wait for the first frame.
    const bool greet = view.speechOn();
    new AfterFirstFrame(&w_, [this, greet, netbook] {
        // A normal window's frame is known only now, or at a later move.
        if (!netbook) {
            w_.setWindowIcon(ProgramIcon());
            if (!FrameOntoArea())
                new UntilDone(&w_, [this] { return FrameOntoArea(); });
        }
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

bool WindowStartup::scaled() const
{
    return std::abs(s_.platform.screenScale() - 1.0) > 1e-6;
}

QRect WindowStartup::areaFor(const QRect& frame) const
{
    const QList<QRect> areas = s_.platform.availableAreas();
    QRect best = areas.value(0);
    qint64 most = 0;
    for (const QRect& a : areas) {
        const QRect common = a.intersected(frame);
        const qint64 size = qint64(common.width()) * common.height();
        if (size > most) {
            most = size;
            best = a;
        }
    }
    // Qt rounds a scaled window's place and size each on its own, which can
    // put its far edge a device pixel beyond the area.
    return best.adjusted(0, 0, -1, -1);
}

void WindowStartup::placeAt(QPoint at)
{
    w_.move(at);
    placed_ = at;
}

void WindowStartup::NormalLayout()
{
    SettingsTarget t = target();
    RestoreSettings(settings_, SettingsGroup::Position, t);
    QPoint at = KeepOnScreen(t.storedPosition, w_.size(), s_.platform.screenAreas());
    // Scaled, the window is larger than where the position may have been
    // stored: it is kept wholly on the area the desktop's panels leave, its
    // frame too once the window manager has put one around it.
    if (scaled())
        at = OntoArea(QRect(at, w_.size()), areaFor(QRect(at, w_.size())));
    placeAt(at);
    if (at == t.storedPosition)
        stored_ = t.storedValue;
    p_.form.fMain->setGeometry(0, 0, w_.width(), w_.height());
}

bool WindowStartup::FrameOntoArea()
{
    if (!scaled() || w_.isMinimized() || w_.isMaximized())
        return true;
    const QRect frame = w_.frameGeometry();
    if (frame == w_.geometry())
        return false;  // no frame yet, or none at all: the client was placed
    const QPoint at = OntoArea(frame, areaFor(frame));
    if (at != frame.topLeft()) {
        placeAt(at);
        stored_.reset();
    }
    return true;
}

QPointF WindowStartup::positionToStore() const
{
    const QPoint now = NormalFramePosition(w_);
    // Qt keeps a scaled window's place in whole window pixels, and reading the
    // frame's corner back rounds twice (window and frame): up to a pixel away
    // from where it was placed. A window left there keeps the stored text, so
    // that every run does not shift it.
    const int slack = scaled() ? 1 : 0;
    if (stored_ && std::abs(now.x() - placed_.x()) <= slack && std::abs(now.y() - placed_.y()) <= slack)
        return *stored_;
    return now;
}

void WindowStartup::Unload()
{
    SettingsTarget t = target();
    if (!p_.chrome.netbookMode()) {
        // Taken before the restore: a window manager moves the window back
        // only later, so x() and y() would still give the maximized place.
        t.framePosition = positionToStore();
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
