#include "WindowStartup.h"

#include "Chrome.h"
#include "MainWindow.h"
#include "ProgVersion.h"
#include "ScreenFit.h"
#include "SettingsRules.h"
#include "SettingsStore.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/ProgramIcon.h"
#include "sound/Sound.h"

#include <QEvent>
#include <QLocale>
#include <QTimer>

namespace sw {

namespace {

const QString kApp = QStringLiteral("Silbenwerker");
const QString kSelectSection = QStringLiteral("Silbenwerker\\Select");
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

QString rowKey(int i)
{
    return QStringLiteral("Row.%1").arg(i, 2, 10, QLatin1Char('0'));
}

} // namespace

WindowStartup::WindowStartup(MainWindow& w, Services s, SettingsStore& settings, const StartFlags& flags)
    : w_(w), s_(s), settings_(settings), flags_(flags)
{
}

QString WindowStartup::Caption(const StartFlags& flags)
{
    QString caption = QStringLiteral(" Dr.Quendel's Silbenwerker (Hiragana/Katakana)");
    if (flags.AdminRights)
        caption += QStringLiteral(" ^");
    else if (flags.MachinePackFound)
        caption += QStringLiteral(" °");
    return caption + QStringLiteral("  v") + ProgVersion();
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
    Form& f = w_.form;
    ChartView& view = w_.view;
    const int tx = w_.metrics.perPixelX;
    const int ty = w_.metrics.perPixelY;

    // 1-2: the generator is seeded by the drill itself; twips were measured
    // when the window was built.
    w_.setWindowTitle(Caption(flags_));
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
    RestoreSettings();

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
    Form& f = w_.form;
    const int tx = w_.metrics.perPixelX;
    const int ty = w_.metrics.perPixelY;
    w_.setWindowTitle(w_.windowTitle() + QStringLiteral("  -  Netbook Mode"));
    SetBorderStyle(&w_, bsNone);
    const QSize screen = s_.platform.screenSize();
    w_.setGeometry(0, 0, screen.width(), screen.height());
    w_.chrome.setNetbookMode();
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
    w_.chrome.Form_Resize();
}

void WindowStartup::NormalLayout()
{
    const int tx = w_.metrics.perPixelX;
    const int ty = w_.metrics.perPixelY;
    const double left = SettingsRules::WindowPosition(settings_.GetSetting(kApp, QStringLiteral("Win.Left"), QStringLiteral("32"))).value_or(32);
    const double top = SettingsRules::WindowPosition(settings_.GetSetting(kApp, QStringLiteral("Win.Top"), QStringLiteral("32"))).value_or(32);
    const QPoint stored(Twips::toPxX(left * tx), Twips::toPxY(top * ty));
    w_.move(KeepOnScreen(stored, w_.size(), s_.platform.screenAreas()));
    w_.form.fMain->setGeometry(0, 0, w_.width(), w_.height());
}

void WindowStartup::RestoreSettings()
{
    Form& f = w_.form;
    ChartView& view = w_.view;
    for (int i = 0; i < 36; ++i)
        f.chart.ckSel[i]->setValue(SettingsRules::RowSwitch(settings_.GetSetting(kSelectSection, rowKey(i), SettingsRules::RowDefault(i))));

    if (!SettingsRules::Katakana(settings_.GetSetting(kApp, QStringLiteral("Set.System"), QStringLiteral("0")))) {
        f.chart.uoSys[0]->setValue(true);
        view.uoSys_Click(0);
    } else {
        f.chart.uoSys[1]->setValue(true);
        view.uoSys_Click(1);
        if (SettingsRules::Table2(settings_.GetSetting(kApp, QStringLiteral("Set.Table"), QStringLiteral("0")))) {
            f.chart.uoTab[1]->setValue(true);
            view.uoTab_Click(1);
        }
    }
    f.chart.uckRoma->setValue(SettingsRules::RomajiView(settings_.GetSetting(kApp, QStringLiteral("Set.Romaji"), QStringLiteral("0"))));
    f.chart.ckSnd->setValue(SettingsRules::Speech(settings_.GetSetting(kApp, QStringLiteral("Set.Speech"), QStringLiteral("1"))));
    // Copied as it is; the drill start guards what it reads from it.
    f.tMax->setText(settings_.GetSetting(kApp, QStringLiteral("Set.NumOfQuest"), QStringLiteral("100")));
    w_.drill.SelectHintShown = SettingsRules::SelectHintShown(settings_.GetSetting(kApp, QStringLiteral("Info.Select"), QStringLiteral("0")));
}

void WindowStartup::Unload()
{
    if (!w_.chrome.netbookMode()) {
        // Taken before the restore: a window manager moves the window back
        // only later, so x() and y() would still give the maximized place.
        const QPoint normal = NormalFramePosition(w_);
        if (w_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
            w_.showNormal();
        // The stored position is in pixels.
        settings_.SaveSetting(kApp, QStringLiteral("Win.Top"), shortest(normal.y()));
        settings_.SaveSetting(kApp, QStringLiteral("Win.Left"), shortest(normal.x()));
    }
    w_.hide();
    s_.platform.processEvents();
    SaveSettings();
    if (w_.view.speechOn())
        s_.sound.PlayResSound(QStringLiteral("WAV-TEXT"), QStringLiteral("Sayonara"), SND_SYNC);
}

void WindowStartup::SaveSettings()
{
    const Form& f = w_.form;
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    settings_.SaveSetting(kApp, QStringLiteral("Set.Romaji"), flag(f.chart.uckRoma->Value() != 0));
    settings_.SaveSetting(kApp, QStringLiteral("Set.Speech"), flag(f.chart.ckSnd->Value() != 0));
    settings_.SaveSetting(kApp, QStringLiteral("Set.System"), flag(!f.chart.uoSys[0]->Value()));
    settings_.SaveSetting(kApp, QStringLiteral("Set.Table"), flag(!f.chart.uoTab[0]->Value()));
    settings_.SaveSetting(kApp, QStringLiteral("Set.NumOfQuest"), f.tMax->Text());
    settings_.SaveSetting(kApp, QStringLiteral("Info.Select"), flag(w_.drill.SelectHintShown));
    for (int i = 0; i < 36; ++i)
        settings_.SaveSetting(kSelectSection, rowKey(i), flag(f.chart.ckSel[i]->Value() != 0));
    settings_.flush();
}

} // namespace sw
