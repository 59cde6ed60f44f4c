/*
 * Shows the learner's record in a window of tabs and lets it be exported as CSV or deleted. The
 * constructor builds the widgets once; after that refresh() reads the store again for the script,
 * view, table and mode chosen, refills the tabs and calls refreshReviews() for what depends on the
 * clock and the review cards. The selection boxes lead into refresh(), the colour box and the
 * clock only into refreshReviews(). The functions that return lines of text read them back from
 * the widgets, so they give the state of the last refresh. RunLernstand() sets up the store, the
 * settings and the window in the order they depend on each other, then runs the event loop.
 */
#include "LernstandWindow.h"

#include "HeatMap.h"
#include "HistoryChart.h"
#include "chart/KanaChart.h"
#include "platform/Dialogs.h"
#include "platform/ProgramIcon.h"
#include "platform/QtPlatform.h"
#include "platform/SettingsStore.h"
#include "record/RecordCsv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProgressDialog>
#include <QSplitter>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sw {

namespace {

// The export folder and the review settings are both saved under this section; with another name,
// values saved earlier would read as unset.
const QString kStateSection = QStringLiteral("Lernstand");
const QString kExportFolderKey = QStringLiteral("Export.Folder");

// "1 Frage", "2 Fragen"
QString Counted(qsizetype n, const QString& one, const QString& many)
{
    // Exactly 1 takes the singular, so an empty record reads "0 Fragen".
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

// A line saying that a list has nothing yet: readable, but nothing to select.
void NoteItem(QTreeWidget* list, const QString& text)
{
    // The list owns the note, so the clear() at the start of the next refill deletes it with the
    // other items.
    auto* note = new QTreeWidgetItem(list, {text});
    // Without the selectable flag the note is also told apart from real rows: pairLines() leaves
    // out items that lack it.
    note->setFlags(Qt::ItemIsEnabled);
}

} // namespace

// A script of 1 opens on Katakana, another value on Hiragana; table is brought into 0..1. The
// order inside matters: refresh() writes to widgets of every tab, so all of them must exist before
// it is first called at the end.
LernstandWindow::LernstandWindow(RecordStore& store, const KanaChart& chart, Dialogs& dialogs, FileChooser& files,
                                 SettingsStore& state, QWidget* parent, int script, int table)
    : QMainWindow(parent), store_(store), chart_(chart), dialogs_(dialogs), files_(files), state_(state)
{
    setWindowTitle(QStringLiteral("Lernstand – Silbenwerker"));
    setObjectName(QStringLiteral("Lernstand"));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    QAction* a = file->addAction(QStringLiteral("&Antworten als CSV exportieren …"), this, [this] { exportAnswers(); });
    // Collects the actions that need a record; refresh() disables them while the store is off.
    recordActions_.append(a);
    a = file->addAction(QStringLiteral("Ü&bersicht als CSV exportieren …"), this, [this] { exportSummary(); });
    recordActions_.append(a);
    file->addSeparator();
    a = file->addAction(QStringLiteral("Lernstand &zurücksetzen …"), this, [this] { resetRecord(); });
    recordActions_.append(a);
    file->addSeparator();
    a = file->addAction(QStringLiteral("&Schließen"), this, &QWidget::close);
    a->setShortcuts({QKeySequence::Close, QKeySequence::Quit});
    // The main window in each way to practise, as a run of its own.
    practice_ = menuBar()->addMenu(QStringLiteral("Ü&ben"));
    // starter_ is looked up when an action is triggered, not while the menu is built.
    AddPracticeActions(*practice_, [this](const QStringList& args) { starter_->start(args); });

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);

    status_ = new QLabel(central);
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("QLabel { background: #fff2cc; border: 1px solid #d6b656; padding: 6px; }"));
    status_->setVisible(false);
    v->addWidget(status_);
    // Why the record was off in the runs since the last window: told once.
    for (const PastFailure& f : store_.pastFailures())
        past_.append(RecordStore::pastFailureText(f));
    // Comes after the texts were copied into past_: refresh() shows them from there as long as
    // this window lives, while the next one no longer finds them in the store.
    store_.forgetPastFailures();

    auto* bar = new QHBoxLayout;
    scriptBox_ = new QComboBox(central);
    scriptBox_->addItems({QStringLiteral("Hiragana"), QStringLiteral("Katakana")});
    // The view is a choice beside the script: in the Romaji view the drill
    // asked the script's kana too, only the cells showed romaji.
    viewBox_ = new QComboBox(central);
    // The order is fixed by romajiView() and setView(), which take index 0 as both views, 1 as
    // kana and 2 as romaji.
    viewBox_->addItems({QStringLiteral("Kana und Romaji"), QStringLiteral("Kana"), QStringLiteral("Romaji")});
    viewBox_->setToolTip(QStringLiteral("Was die Zellen während der Übung zeigten: die Kana der Schrift "
                                        "oder, in der Romaji-Ansicht, Romaji"));
    tableBox_ = new QComboBox(central);
    tableBox_->addItems({QStringLiteral("Tabelle 1"), QStringLiteral("Tabelle 2")});
    auto* scriptLabel = new QLabel(QStringLiteral("&Schrift:"), central);
    scriptLabel->setBuddy(scriptBox_);
    auto* viewLabel = new QLabel(QStringLiteral("&Ansicht der Zellen:"), central);
    viewLabel->setBuddy(viewBox_);
    auto* tableLabel = new QLabel(QStringLiteral("&Tabelle:"), central);
    tableLabel->setBuddy(tableBox_);
    // How the drills asked: the heat map and the confusions of one mode.
    modeBox_ = new QComboBox(central);
    // This item carries no data, which mode() reads as no choice of mode. The items after it carry
    // their enum value, so their order can change without touching mode() or setMode().
    modeBox_->addItem(QStringLiteral("Alle Arten"));
    for (const auto& [m, name] : ModeNames())
        modeBox_->addItem(name, static_cast<int>(m));
    auto* modeLabel = new QLabel(QStringLiteral("Ar&t:"), central);
    modeLabel->setBuddy(modeBox_);
    totals_ = new QLabel(central);
    bar->addWidget(scriptLabel);
    bar->addWidget(scriptBox_);
    bar->addSpacing(12);
    bar->addWidget(viewLabel);
    bar->addWidget(viewBox_);
    bar->addSpacing(12);
    bar->addWidget(tableLabel);
    bar->addWidget(tableBox_);
    bar->addSpacing(12);
    bar->addWidget(modeLabel);
    bar->addWidget(modeBox_);
    bar->addStretch(1);
    bar->addWidget(totals_);
    v->addLayout(bar);

    tabs_ = new QTabWidget(central);
    // The heat map with its key.
    auto* mapPage = new QWidget(tabs_);
    auto* mapLayout = new QVBoxLayout(mapPage);
    heat_ = new HeatMap(chart_, mapPage);
    auto* colourRow = new QHBoxLayout;
    colourBox_ = new QComboBox(mapPage);
    // refreshReviews() tests for index 1 to colour by recall; a new choice belongs after these two
    // or needs that test changed.
    colourBox_->addItems({QStringLiteral("Fehler und Tempo"), QStringLiteral("Abrufwahrscheinlichkeit jetzt")});
    auto* colourLabel = new QLabel(QStringLiteral("&Farbe nach:"), mapPage);
    colourLabel->setBuddy(colourBox_);
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(colourBox_);
    colourRow->addStretch(1);
    mapLayout->addLayout(colourRow);
    mapLayout->addWidget(heat_, 1);
    auto* key = new QLabel(QStringLiteral("Farbe: grün ohne Fehler, gelb 25 %, rot ab 50 % falsch beantworteter Fragen; "
                                          "je dunkler, desto langsamer (1,5 s bis 5 s bis zum richtigen Klick); "
                                          "grau: noch nicht geübt. Der Tooltip zeigt die Zahlen."),
                           mapPage);
    key->setWordWrap(true);
    mapLayout->addWidget(key);
    tabs_->addTab(mapPage, QStringLiteral("&Kana-Tabelle"));

    // Confusions per kana and the top pairs.
    auto* split = new QSplitter(Qt::Horizontal, tabs_);
    confusions_ = new QTreeWidget(split);
    confusions_->setHeaderLabels({QStringLiteral("Je Zeichen: stattdessen geklickt")});
    pairs_ = new QTreeWidget(split);
    pairs_->setHeaderLabels({QStringLiteral("Häufigste Paare")});
    pairs_->setRootIsDecorated(false);
    // Kana need more than the list's default size to tell ぬ from め; the
    // two headers keep the window's font, alike beside each other.
    QFont kanaFont(QStringLiteral("Noto Sans CJK JP"));
    // At least 13 points: a window font of 8 points gives 13, one of 11 gives 15. A font sized in
    // pixels reports -1 as its point size and so gets 13 too.
    kanaFont.setPointSize(std::max(13, font().pointSize() + 4));
    // Marked as set, or the header would take the list's font after all.
    QFont headerFont = font();
    headerFont.setResolveMask(QFont::AllPropertiesResolved);
    for (QTreeWidget* list : {confusions_, pairs_}) {
        list->setFont(kanaFont);
        list->header()->setFont(headerFont);
    }
    split->addWidget(confusions_);
    split->addWidget(pairs_);
    tabs_->addTab(split, QStringLiteral("&Verwechslungen"));

    // History.
    auto* historyPage = new QWidget(tabs_);
    auto* historyLayout = new QVBoxLayout(historyPage);
    history_ = new HistoryChart(historyPage);
    historyLayout->addWidget(history_, 1);
    historyNote_ = new QLabel(historyPage);
    historyLayout->addWidget(historyNote_);
    tabs_->addTab(historyPage, QStringLiteral("V&erlauf"));
    // reviewsPage() also sets the clock and creates the labels and the forecast list that
    // refreshReviews() uses, so it has to run before the first refresh().
    tabs_->addTab(reviewsPage(), QStringLiteral("&Wiederholungen"));

    v->addWidget(tabs_, 1);
    setCentralWidget(central);

    // Read once, in the view it opens on.
    scriptBox_->setCurrentIndex(script == 1 ? 1 : 0);
    tableBox_->setCurrentIndex(std::clamp(table, 0, 1));
    // Connected after the opening indexes are set, so that setting them starts no refresh of its
    // own; the one call further down covers them all.
    connect(scriptBox_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(viewBox_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(tableBox_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    // Which colouring is used is decided in refreshReviews() alone, so the statistics and
    // confusions need not be read again.
    connect(colourBox_, &QComboBox::currentIndexChanged, this, [this] { refreshReviews(); });
    connect(modeBox_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    resize(900, 680);
    refresh();
    // A record still being checked that turns out damaged is off and aside
    // then: the window says so, as if found at opening.
    store_.whenChecked([this] {
        // refresh() takes the present state from the store's status text, not from the list of
        // past failures. Clearing that list here keeps the next window from reporting the same
        // failure again.
        store_.forgetPastFailures();
        refresh();
    });
}

LernstandWindow::~LernstandWindow()
{
    // The callback holds this window's address, and in RunLernstand() the store outlives the
    // window. Left in place, it could be called on a destroyed window.
    store_.whenChecked({});
}

// 0 is Hiragana and 1 Katakana, the same numbers the review cards carry in their key, where
// refreshReviews() compares them. A box with no selection counts as Hiragana.
int LernstandWindow::script() const { return scriptBox_->currentIndex() == 1 ? 1 : 0; }
int LernstandWindow::table() const { return tableBox_->currentIndex(); }

// Empty stands for both views together, which is different from false, the kana view.
std::optional<bool> LernstandWindow::romajiView() const
{
    switch (viewBox_->currentIndex()) {
    case 1: return false;
    case 2: return true;
    default: return std::nullopt;
    }
}

std::optional<DrillMode> LernstandWindow::mode() const
{
    const QVariant m = modeBox_->currentData();
    return m.isValid() ? std::optional<DrillMode>(static_cast<DrillMode>(m.toInt())) : std::nullopt;
}

// A mode the box does not list gives -1 from findData() and falls back to "Alle Arten". The
// refresh comes from the box's signal, so setting the mode already chosen does not read the record
// again.
void LernstandWindow::setMode(std::optional<DrillMode> mode)
{
    modeBox_->setCurrentIndex(mode ? std::max(0, modeBox_->findData(static_cast<int>(*mode))) : 0);
}

void LernstandWindow::setView(int script, std::optional<bool> romajiView, int table)
{
    // Blocked so that changing up to three boxes leads to the single refresh() below, and none of
    // them runs on a half-set view. For example (1, true, 1) selects Katakana, index 2 for Romaji
    // and the second table; with script 0 refresh() puts the table back to the first.
    const QSignalBlocker b1(scriptBox_), b2(viewBox_), b3(tableBox_);
    scriptBox_->setCurrentIndex(script == 1 ? 1 : 0);
    viewBox_->setCurrentIndex(romajiView ? (*romajiView ? 2 : 1) : 0);
    tableBox_->setCurrentIndex(std::clamp(table, 0, 1));
    refresh();
}

// The order here is the order in the mode box, where "Alle Arten" comes before them. The box
// stores the enum value with each name, so a new mode needs just its pair here to be selectable.
QList<std::pair<DrillMode, QString>> ModeNames()
{
    return {{DrillMode::ShowClick, QStringLiteral("Zeigen und Klicken")},
            {DrillMode::Listen, QStringLiteral("Hören")},
            {DrillMode::Type, QStringLiteral("Tippen")},
            {DrillMode::Dictation, QStringLiteral("Diktat")},
            {DrillMode::Write, QStringLiteral("Schreiben")}};
}

QString LernstandWindow::label(int entry) const
{
    // The kana, whatever the cells showed; a cell that has none in this
    // script (a romaji cell of the Romaji view) by its romaji.
    QString text = CellText(chart_, script() == 1 ? ChartScript::Katakana : ChartScript::Hiragana, entry);
    if (text.isEmpty())
        text = CellText(chart_, ChartScript::Romaji, entry);
    // An entry with text in neither script still gets a readable name, such as "#12", so its row
    // is not blank.
    return text.isEmpty() ? QStringLiteral("#%1").arg(entry) : text;
}

QString LernstandWindow::totalsLine() const { return totals_->text(); }
QString LernstandWindow::lastDrillLine() const { return historyNote_->text(); }

// Can be called at any time after construction: the lists are cleared and built anew from the
// store, so nothing adds up over repeated calls. Selection and folding in the trees are lost in
// doing so.
void LernstandWindow::refresh()
{
    // Hiragana has no second table.
    const bool hira = script() == 0;
    if (hira && tableBox_->currentIndex() != 0) {
        // Without the blocker, changing the index would signal straight back into refresh() and
        // run the whole read a second time inside this one.
        const QSignalBlocker b(tableBox_);
        tableBox_->setCurrentIndex(0);
    }
    tableBox_->setEnabled(!hira);

    // Works on a copy, as the store's present state is put in front on each refresh; past_ itself
    // must keep only the failures of earlier runs.
    QStringList status = past_;
    if (!store_.isOn())
        status.prepend(store_.statusText());
    status_->setText(status.join(QLatin1Char('\n')));
    status_->setVisible(!status.isEmpty());
    status_->setToolTip(store_.lastError());
    for (QAction* a : recordActions_)
        a->setEnabled(store_.isOn());

    // One filter serves the heat map, confusions, pairs, history and totals, so that the tabs
    // describe the same choice of drills.
    const DrillFilter drills = filter();
    const QList<EntryStats> stats = store_.entryStats(drills);
    heat_->setView(hira ? ChartScript::Hiragana : ChartScript::Katakana, table(), stats);

    confusions_->clear();
    // Group by the kana asked; the most confused kana first.
    const QList<Confusion> all = store_.confusions(drills);
    QList<int> order;
    QHash<int, int> totals;
    // Adds up the confusions per asked kana and notes each one at its first appearance. The
    // contains() test must come before the sum, because operator[] creates the entry. Rows of 5
    // asked 3 times, 9 asked 4 times and 5 again 2 times give the totals 5 and 4, so entry 5 is
    // listed first.
    for (const Confusion& c : all) {
        if (!totals.contains(c.asked))
            order.append(c.asked);
        totals[c.asked] += c.count;
    }
    // Stable, so kana with equal totals keep the order in which the store returned them and do not
    // change places between refreshes.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return totals[a] > totals[b]; });
    for (int asked : order) {
        auto* top = new QTreeWidgetItem(confusions_, {QStringLiteral("%1 – %2× falsch").arg(label(asked)).arg(totals[asked])});
        for (const Confusion& c : all) {
            if (c.asked != asked)
                continue;
            // Typed: what was typed; heard only: the kana heard and the one clicked;
            // written: the kana asked and the one read.
            QString line;
            // Tested before the mode, since 0 is no entry and label() would have no kana for it;
            // the row then shows the text given. The wordings for listening and writing appear
            // only when that mode is chosen: under "Alle Arten" mode() is empty, equals neither,
            // and the plain arrow is used.
            if (c.clicked == 0)
                line = QStringLiteral("%1 → »%2« %3×").arg(label(c.asked), c.typed).arg(c.count);
            else if (mode() == DrillMode::Listen)
                line = QStringLiteral("gehört %1, geklickt %2 %3×").arg(label(c.asked), label(c.clicked)).arg(c.count);
            else if (mode() == DrillMode::Write)
                line = QStringLiteral("geschrieben: %1, erkannt: %2 %3×").arg(label(c.asked), label(c.clicked)).arg(c.count);
            else
                line = QStringLiteral("%1 → %2 %3×").arg(label(c.asked), label(c.clicked)).arg(c.count);
            new QTreeWidgetItem(top, {line});
        }
    }
    // New tree items start folded, so this has to follow the filling.
    confusions_->expandAll();
    if (all.isEmpty())
        NoteItem(confusions_, QStringLiteral("Noch keine Verwechslungen."));

    pairs_->clear();
    for (const Confusion& c : store_.topPairs(drills, 10))
        new QTreeWidgetItem(pairs_, {QStringLiteral("%1 ↔ %2 %3×").arg(label(c.asked), label(c.clicked)).arg(c.count)});
    if (pairs_->topLevelItemCount() == 0)
        NoteItem(pairs_, QStringLiteral("Noch keine Paare."));

    // Belongs to a full refresh because the recall colours, the due count and the forecast depend
    // on the script; setView() above brought the heat map only the statistics.
    refreshReviews();

    const QList<DrillRecord> ended = store_.history(drills);
    history_->setHistory(ended);
    // The questions are summed from the entry statistics and the drills counted from the history.
    // These are two separate queries, so neither figure can be derived from the other.
    int answered = 0;
    for (const EntryStats& s : stats)
        answered += s.questions;
    totals_->setText(Counted(ended.size(), QStringLiteral("abgeschlossene Übung"), QStringLiteral("abgeschlossene Übungen"))
                     + QStringLiteral(" · ") + Counted(answered, QStringLiteral("Frage"), QStringLiteral("Fragen"))
                     + QStringLiteral(" in dieser Schrift"));
    // Needs its own branch, since last() requires a list with at least one item. It also clears
    // the line of a previous choice that did have drills.
    if (ended.isEmpty()) {
        historyNote_->clear();
    } else {
        // German number format whatever the system is set to, matching the German text: 87.5 is
        // shown as "87,5".
        const QLocale de(QLocale::German);
        // Relies on the history running from oldest to newest.
        const DrillRecord& last = ended.last();
        historyNote_->setText(QStringLiteral("Letzte Übung: %1, %2, %3 % richtig, %4 s je Antwort")
                                  .arg(last.started.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                       Counted(last.questions, QStringLiteral("Frage"), QStringLiteral("Fragen")))
                                  .arg(de.toString(last.percent, 'f', 1))
                                  .arg(de.toString(last.secondsPerAnswer(), 'f', 2)));
    }
}

QWidget* LernstandWindow::reviewsPage()
{
    // The system clock until setClock() replaces it. It is a function and not a stored time, so
    // each refreshReviews() works with the current moment.
    utcMs_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
    auto* page = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(page);
    due_ = new QLabel(page);
    streak_ = new QLabel(page);
    layout->addWidget(due_);
    layout->addWidget(streak_);
    forecast_ = new QTreeWidget(page);
    forecast_->setHeaderLabels({QStringLiteral("Fällig in den nächsten 14 Tagen")});
    forecast_->setRootIsDecorated(false);
    layout->addWidget(forecast_, 1);
    auto* form = new QFormLayout;
    retention_ = new QDoubleSpinBox(page);
    // ReadReviewSettings() clamps to the same bounds, as it does for the new cards below. Change
    // both places together, or a value chosen here would come back as another one at the next
    // start.
    retention_->setRange(0.80, 0.95);
    retention_->setSingleStep(0.01);
    retention_->setDecimals(2);
    // Each value schedules every card again: typed ones count once entered.
    retention_->setKeyboardTracking(false);
    retention_->setToolTip(QStringLiteral("Wie sicher Sie eine Silbe am Tag ihrer Wiederholung noch wissen sollen: "
                                          "höher heißt öfter wiederholen"));
    newCards_ = new QSpinBox(page);
    newCards_->setRange(0, 1000);
    const ReviewSettings settings = ReadReviewSettings(state_);
    retention_->setValue(settings.retention);
    newCards_->setValue(settings.newPerDay);
    form->addRow(QStringLiteral("&Gewünschte Behaltensquote:"), retention_);
    form->addRow(QStringLiteral("&Neue Silben pro Tag:"), newCards_);
    layout->addLayout(form);
    // Connected after the saved values are in the boxes; otherwise opening the window would
    // already save the settings and refresh widgets that are still being built.
    connect(retention_, &QDoubleSpinBox::valueChanged, this, [this] { saveReviewSettings(); });
    connect(newCards_, &QSpinBox::valueChanged, this, [this] { saveReviewSettings(); });
    return page;
}

// Expects milliseconds since 1970 in UTC. An empty function must not be passed, as it is called at
// once: today's date decides the due count, the forecast, the recall and the streak.
void LernstandWindow::setClock(std::function<qint64()> utcMs)
{
    utcMs_ = std::move(utcMs);
    refreshReviews();
}

void LernstandWindow::saveReviewSettings()
{
    // The braces fill ReviewSettings by position: retention first, then new cards per day.
    SaveReviewSettings(state_, {retention_->value(), newCards_->value()});
    // The intervals change with the retention: the cards are scheduled again
    // (about a second on a record of a million answers).
    if (retention_->value() != store_.retention()) {
        // Reached only when the retention differs from the store's; a change to the new cards
        // alone skips the wait. Override cursors are stacked, so this one must be matched by
        // exactly one restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        store_.setRetention(retention_->value());
        QApplication::restoreOverrideCursor();
    }
    refreshReviews();
}

// Goes once through the cards and fills both the recall map and the forecast. Counted are cards of
// the chosen script in the ShowClick mode that have been reviewed at least once; the boxes for
// mode, view and table have no influence here.
void LernstandWindow::refreshReviews()
{
    const qint64 now = utcMs_();
    const CardBook book = store_.cards();
    const int today = book.today(now);
    const int mode = static_cast<int>(DrillMode::ShowClick);
    std::vector<int> days(14, 0);
    QHash<int, double> recall;
    for (const auto& [k, c] : book.cards()) {
        if (c.key.script != script() || c.key.mode != mode || c.reviews == 0)
            continue;
        recall.insert(c.key.entry, book.retrievability(c, today));
        // Overdue cards count as due today and cards beyond the forecast are left out. With today
        // at 20000, a card due on day 19997 goes into slot 0, one due on 20013 into slot 13, the
        // last, and one due on 20014 nowhere.
        const int in = std::max(0, c.dueDay() - today);
        if (in < 14)
            ++days[in];
    }
    // An empty optional, not an empty map, switches the heat map back to its statistics; an empty
    // map would show each kana as not yet reviewed.
    heat_->setRecall(colourBox_->currentIndex() == 1 ? std::optional(recall) : std::nullopt);
    due_->setText(QStringLiteral("Heute fällig: %1").arg(days[0]));
    forecast_->clear();
    const QLocale de(QLocale::German);
    // The card book's day numbers count from 1 January 1970, so day 20000 is 4 October 2024.
    const QDate first = QDate(1970, 1, 1).addDays(today);
    for (int d = 0; d < 14; ++d)
        new QTreeWidgetItem(forecast_, {QStringLiteral("%1: %2").arg(de.toString(first.addDays(d), QStringLiteral("ddd dd.MM.")))
                                            .arg(days[d])});
    // Days practised in a row, up to today, or up to yesterday while today
    // has no drill yet.
    QSet<int> practised;
    // The book turns start times into days just as it does for today, so both use the same day
    // boundary. drillStarts() takes no filter: the streak covers drills of either script and of
    // every mode.
    for (const qint64 started : store_.drillStarts())
        practised.insert(book.today(started));
    // With drills on days 98 and 99 and none yet on day 100, counting starts at 99 and gives 2.
    // With the last drill on day 98 it also starts at 99, finds nothing and gives 0.
    int day = practised.contains(today) ? today : today - 1;
    int streak = 0;
    for (; practised.contains(day); --day)
        ++streak;
    streak_->setText(QStringLiteral("Tage in Folge geübt: %1").arg(streak));
}

QString LernstandWindow::dueLine() const { return due_->text(); }
QString LernstandWindow::streakLine() const { return streak_->text(); }

QStringList LernstandWindow::forecastLines() const
{
    QStringList out;
    for (int i = 0; i < forecast_->topLevelItemCount(); ++i)
        out.append(forecast_->topLevelItem(i)->text(0));
    return out;
}

// Reads only the rows below each kana, so the headings with totals are left out, as is the note
// for an empty list, which has no children.
QStringList LernstandWindow::confusionLines() const
{
    QStringList out;
    for (int i = 0; i < confusions_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = confusions_->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j)
            out.append(top->child(j)->text(0));
    }
    return out;
}

QStringList LernstandWindow::pairLines() const
{
    QStringList out;
    // The note for an empty list is not selectable and so is not reported as a pair.
    for (int i = 0; i < pairs_->topLevelItemCount(); ++i)
        if (pairs_->topLevelItem(i)->flags() & Qt::ItemIsSelectable)
            out.append(pairs_->topLevelItem(i)->text(0));
    return out;
}

// Returns true only when the file was written. A record that is off, a file dialog closed without
// a choice and a cancelled export all return false without a message; a failed write shows one.
bool LernstandWindow::exportTo(const QString& caption, const QString& name, bool summary)
{
    if (!store_.isOn())
        return false;
    const QString path = files_.saveFileName(this, caption, QDir(exportFolder()).filePath(name),
                                             QStringLiteral("CSV-Dateien (*.csv)"));
    if (path.isEmpty())
        return false;
    // Kept apart from ok, because an export the user stopped must not be reported as a file that
    // could not be written.
    bool cancelled = false;
    bool ok = false;
    if (summary) {
        // The summary follows the filter chosen in the window, while the export of answers below
        // is given no filter.
        ok = ExportSummaryCsv(store_, chart_, filter(), path);
    } else {
        // A record of years takes seconds to write; the dialog shows only then.
        QProgressDialog progress(QStringLiteral("Die Antworten werden exportiert …"), QStringLiteral("Abbrechen"), 0,
                                 0, this);
        progress.setWindowTitle(caption);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        // Otherwise the dialog would reset itself as soon as the value reaches the maximum, while
        // the export may still be running.
        progress.setAutoReset(false);
        ok = ExportAnswersCsv(store_, chart_, path, [&](qint64 done, qint64 total) {
            // The dialog starts with the range 0 to 0, which Qt shows as a busy bar, since the
            // total is first known in this callback.
            if (progress.maximum() != int(total))
                progress.setMaximum(int(total));
            // For a modal dialog setValue() also processes events, which is how a click on
            // "Abbrechen" arrives during the export. That is why wasCanceled() is asked after it;
            // returning false tells the export to stop.
            progress.setValue(int(done));
            cancelled = progress.wasCanceled();
            return !cancelled;
        });
    }
    if (cancelled)
        return false;
    if (ok) {
        // Remembered only after a successful write, so a folder that refused the file is not
        // offered next time.
        state_.SaveSetting(kStateSection, kExportFolderKey, QFileInfo(path).absolutePath());
        state_.flush();
    }
    if (!ok)
        dialogs_.MsgBox(QStringLiteral("  Die Datei ließ sich nicht schreiben:  \r\n  %1  ").arg(QDir::toNativeSeparators(path)),
                        QStringLiteral(" FEHLER:"), MsgIcon::Critical, MsgButtons::Ok, MsgResult::Ok);
    return ok;
}

// Takes the folder of the last export if it still exists, then the documents folder; the home
// folder is the last resort and is returned without a test.
QString LernstandWindow::exportFolder() const
{
    // A dialog given a folder that is not there opens in the working folder,
    // which is seldom the user's and often not writable.
    for (const QString& dir : {state_.GetSetting(kStateSection, kExportFolderKey, QString()), files_.documentsFolder()})
        if (!dir.isEmpty() && QFileInfo(dir).isDir())
            return dir;
    return files_.homeFolder();
}

bool LernstandWindow::exportAnswers()
{
    return exportTo(QStringLiteral("Alle Antworten exportieren"), QStringLiteral("silbenwerker-antworten.csv"), false);
}

bool LernstandWindow::exportSummary()
{
    QString name = scriptBox_->currentText().toLower();
    // The if asks whether one view is chosen at all, the * which one it is. Katakana in the Romaji
    // view gives "silbenwerker-katakana-romaji.csv", with both views "silbenwerker-katakana.csv".
    if (romajiView())
        name += *romajiView() ? QStringLiteral("-romaji") : QStringLiteral("-kana");
    return exportTo(QStringLiteral("Übersicht je Kana exportieren"), QStringLiteral("silbenwerker-%1.csv").arg(name),
                    true);
}

// Asks first, with "No" as the preset answer, and returns true only if the store was in fact
// reset.
bool LernstandWindow::resetRecord()
{
    if (!store_.isOn())
        return false;
    const MsgResult r = dialogs_.MsgBox(QStringLiteral("  Den ganzen Lernstand löschen?  \r\n"
                                                       "  Alle Übungen und Antworten gehen verloren.  "),
                                        QStringLiteral(" LERNSTAND:"), MsgIcon::Exclamation, MsgButtons::YesNo,
                                        MsgResult::No);
    if (r != MsgResult::Yes)
        return false;
    const bool ok = store_.reset();
    // Runs after a failed reset too, so that the window shows whatever state the store is in now.
    refresh();
    return ok;
}

namespace {
const QString kRetentionKey = QStringLiteral("Reviews.Retention");
const QString kNewPerDayKey = QStringLiteral("Reviews.NewPerDay");
} // namespace

ReviewSettings ReadReviewSettings(SettingsStore& state)
{
    ReviewSettings r;
    bool ok = false;
    const double retention = state.GetSetting(kStateSection, kRetentionKey, QString()).toDouble(&ok);
    if (ok)
        r.retention = std::clamp(retention, 0.80, 0.95);
    const int fresh = state.GetSetting(kStateSection, kNewPerDayKey, QString()).toInt(&ok);
    if (ok)
        r.newPerDay = std::clamp(fresh, 0, 1000);
    return r;
}

void SaveReviewSettings(SettingsStore& state, const ReviewSettings& r)
{
    state.SaveSetting(kStateSection, kRetentionKey, QString::number(r.retention, 'f', 2));
    state.SaveSetting(kStateSection, kNewPerDayKey, QString::number(r.newPerDay));
}

QString LernstandStateFolder(const QString& recordPath)
{
    return QFileInfo(recordPath).absolutePath();
}

// Returns the exit code of the event loop. The chart, store, file chooser and settings are
// declared before the window and therefore destroyed after it, which the window needs: its
// destructor still calls the store.
int RunLernstand(Dialogs& dialogs, const ResourceStore& resources)
{
    const KanaChart chart = LoadData(resources);
    // The window shows before the whole file is checked: on a record of
    // years that check alone takes longer than the rest of the first frame.
    RecordStore store(RecordStore::defaultPath(), OpenCheck::Deferred);
    QtFileChooser files;
    // The window's own choices live beside the record, apart from the
    // settings that the drill window writes whole when it closes.
    IniSettingsStore state(LernstandStateFolder(store.path()), QStringLiteral("lernstand"));
    // Set before the window is built, so its first forecast already uses the saved retention, and
    // saveReviewSettings() later finds store and box equal unless the learner changes the value.
    store.setRetention(ReadReviewSettings(state).retention);
    // Opens on the script and table of the last drill, both views: what the
    // learner just practised.
    const std::optional<DrillRecord> last = store.lastDrill();
    // Without an earlier drill the window opens on Hiragana and the first table.
    LernstandWindow window(store, chart, dialogs, files, state, nullptr, last ? last->script : 0,
                           last ? last->table : 0);
    const QtPlatform platform;
    window.setClock([&platform] { return platform.utcMs(); });
    // A drill of another mode than the designed one: on that mode too.
    if (last && last->kind.mode != DrillMode::ShowClick)
        window.setMode(last->kind.mode);
    window.setWindowIcon(ProgramIcon());
    window.show();
    // For the real-window tests: what the window shows, once it is up.
    const QString dump = qEnvironmentVariable("SILBENWERKER_LERNSTAND_DUMP");
    // The zero timer fires only once exec() below processes events. With the window as its
    // context, it is dropped if the window is gone by then.
    if (!dump.isEmpty())
        QTimer::singleShot(0, &window, [&window, dump] {
            QFile f(dump);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
                return;
            QTextStream out(&f);
            out << "status: " << window.statusLabel()->text() << '\n';
            out << "totals: " << window.totalsLine() << '\n';
            out << "last: " << window.lastDrillLine() << '\n';
            for (const QPointF& p : window.historyChart()->percentPoints())
                out << "history: " << p.y() << "%\n";
            for (const QString& line : window.confusionLines())
                out << "confusion: " << line << '\n';
            out << "due: " << window.dueLine() << '\n';
            for (const QString& line : window.forecastLines())
                out << "forecast: " << line << '\n';
            for (const QString& line : window.pairLines())
                out << "pair: " << line << '\n';
        });
    return QApplication::exec();
}

} // namespace sw
