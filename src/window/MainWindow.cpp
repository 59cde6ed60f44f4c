#include "MainWindow.h"

#include "Keyboard.h"
#include "platform/SettingsStore.h"
#include "controls/Palette.h"
#include "platform/Platform.h"
#include "platform/ResourceStore.h"
#include "sound/Sound.h"
#include "writing/WritingPad.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

namespace sw {

FontsRegistered::FontsRegistered()
{
    FontMap::registerFonts();
}

MainWindow::MainWindow(Services services, SettingsStore& settings, StartupFlags flags, DrillKind kind)
    : QWidget(nullptr),
      s_(services),
      settings_(settings),
      flags_(flags),
      kind_(kind),
      metrics(Twips::measured(ScreenMetrics::ofDpi(services.platform.logicalDpiX(), services.platform.logicalDpiY()))),
      form(this),
      view(form.chart, chart, services.sound, [this] { return isVisible(); }),
      drill(form.training, view, services.sound, services.dialogs, services.platform, services.random, kind_),
      chrome(*this, *form.fMain, *form.fShadow, *form.fLight, *form.pCap, metrics),
      startup(*this, {form, view, chrome, drill.SelectHintShown, metrics}, s_, settings_, flags_, kind_)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colours::kWindowBack);
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(FontMap::font(QStringLiteral("Tahoma"), 8.25, false));
    SetBorderStyle(this, bsFixedSingle);  // the design's border; the netbook layout removes it
    view.connectControls();
    drill.connectControls();
    connect(&view, &ChartView::CellClick, &drill, &Drill::uc_Click);
    connect(form.cClose, &ButtonBase::Click, this, &QWidget::close);
    connect(form.cMin, &ButtonBase::Click, this, &QWidget::showMinimized);
    qApp->installEventFilter(this);
    // A typing drill takes kana from an input method too, through the
    // start button that has the focus.
    if (Typed(kind_.mode))
        form.training.ckStart->setAttribute(Qt::WA_InputMethodEnabled);
}

MainWindow::~MainWindow() = default;

void MainWindow::setWriting(const KanaRecognizer& recognizer)
{
    if (kind_.mode != DrillMode::Write || pad_)
        return;
    pad_ = new WritingPad(form.chart.fChr, form.chart.lHinweis);
    drill.setWriting(*pad_, recognizer);
}

void MainWindow::LoadData()
{
    chart = sw::LoadData(s_.resources);
}

void MainWindow::Init()
{
    for (CheckBox* sw : form.chart.ckSel) {
        sw->setForeColor(colours::kGreen);
        sw->setBackColor(colours::kSwitchBack);
    }
    // What the screen reader says of the parts whose captions are figures or signs.
    form.training.lRest->setAccessibleDescription(QStringLiteral("Verbleibende Fragen"));
    form.training.lErr->setAccessibleDescription(QStringLiteral("Fehler"));
    form.training.tMax->setAccessibleName(QStringLiteral("Abzufragende Zeichen"));
    form.chart.lHinweis->setAccessibleDescription(QStringLiteral("Hinweis"));
    form.chart.fChr->setAccessibleName(QStringLiteral("Zeichen"));
    for (CheckBox* sw : form.chart.ckSel)
        sw->setAccessibleDescription(QStringLiteral("Zeile ein- oder ausschalten"));
    for (int k = 1; k <= kEntries; ++k) {
        form.chart.uc[k]->setForeColor(colours::kCellFore);
        form.chart.uc[k]->setBackColor(colours::kCellBack);
    }
}

bool MainWindow::Load()
{
    return startup.Load();
}

void MainWindow::Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    startup.Unload();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress)
        return panelPress(watched, static_cast<QMouseEvent*>(e));
    // An input method's kana, committed to the focused control.
    if (e->type() == QEvent::InputMethod && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const QString commit = static_cast<QInputMethodEvent*>(e)->commitString();
        return !commit.isEmpty() && drill.modeKey(0, commit);
    }
    if (e->type() == QEvent::ContextMenu && watched->isWidgetType()) {
        if (static_cast<QWidget*>(watched)->window() != this)
            return false;
        // The background: the window, its frames, the character panel; not
        // a control on it.
        const QPoint at = static_cast<QContextMenuEvent*>(e)->globalPos();
        QWidget* hit = childAt(mapFromGlobal(at));
        const bool background = !hit || dynamic_cast<Frame*>(hit) || hit == form.chart.fChr ||
                                form.chart.fChr->isAncestorOf(hit);
        if (!background)
            return false;
        if (std::unique_ptr<QMenu> menu = contextMenu())
            menu->exec(at);
        return true;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    if (watched->isWindowType()) {
        // A key from the window system reaches the window's native window
        // before any control: a new key press starts here.
        if (watched == static_cast<QObject*>(windowHandle()))
            keyInFlight_ = nullptr;
        return false;
    }
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    auto* stop = static_cast<QWidget*>(watched);
    // Qt offers a key no control took to the parents too, the same event
    // at each stop. Take it once, at its first stop; the focus may have
    // moved meanwhile (a message box opened and closed).
    if (e == keyInFlight_ && keyStop_ && keyStop_->parentWidget() == stop) {
        keyStop_ = stop;
        return false;
    }
    keyInFlight_ = e;
    keyStop_ = stop;
    const auto* key = static_cast<QKeyEvent*>(e);
    // A drill that asks what is heard or typed has keys of its own.
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && drill.modeKey(key->key(), key->text()))
        return true;
    Form_KeyDown(*this, view, s_.dialogs, KeyCodeOf(*key), ShiftOf(*key));
    return false;  // the key goes on to the focused control
}

std::unique_ptr<QMenu> MainWindow::contextMenu()
{
    if (drill.running())
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(QStringLiteral("Lernstand"), this, [this] { starter_->start({QStringLiteral("--lernstand")}); });
    menu->addSeparator();
    // The settings are written when this window closes; the new run reads them.
    AddPracticeActions(*menu, [this](const QStringList& args) {
        close();
        starter_->start(args);
    });
    return menu;
}

bool MainWindow::panelPress(QObject* watched, QMouseEvent* e)
{
    if (!watched->isWidgetType() || e->button() != Qt::LeftButton)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w != form.chart.fChr && !form.chart.fChr->isAncestorOf(w))
        return false;
    drill.panelClicked();
    return false;
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    chrome.Form_Resize();
}

void MainWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        KeepFixedBorder(this);
        chrome.Form_Resize();
    }
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    Unload();
    e->accept();
}

} // namespace sw
