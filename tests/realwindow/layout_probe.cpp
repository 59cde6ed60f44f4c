// Prints where the program's own layout puts the controls that the
// real-window tests click on or take pictures of, so that the scripts need
// not recompute it from twips.
//
//   layout_probe [--screen WxH] NAME...
//
// NAME: ckStart, cClose, cMin, pCap, uc<K> (the chart cell of entry K), row<R>
// (the five vowel cells of chart row R together) or writebox (the writing
// drill's box on the character panel). Prints "X Y W H" per name
// in window pixels: the window started on the same start-up path with the
// test doubles, at 96 dpi like the scripts' X servers, on a screen of WxH
// (default 1280x1024).
//
//   layout_probe --strokes KANA
//
// Prints the kana's shipped strokes, one a line, as "x,y x,y ..." in the
// unit box, for drawing it.
#include "WindowFixture.h"
#include "chart/KanaChart.h"
#include "handwriting/KanaRecognizer.h"
#include "handwriting/KanaStrokes.h"

#include <QApplication>

#include <cstdio>

using namespace sw;
using namespace sw::test;

namespace {

QRect inWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

std::optional<QRect> place(MainWindow& w, const QString& name)
{
    Form& f = WindowParts::form(w);
    if (name == QLatin1String("writebox")) {
        const WritingPad* pad = WindowParts::pad(w);
        if (!pad)
            return std::nullopt;
        return QRect(pad->mapTo(pad->window(), pad->box().topLeft().toPoint()), pad->box().size().toSize());
    }
    bool ok = false;
    if (name == QLatin1String("ckStart"))
        return inWindow(f.ckStart);
    if (name == QLatin1String("cClose"))
        return inWindow(f.cClose);
    if (name == QLatin1String("cMin"))
        return inWindow(f.cMin);
    if (name == QLatin1String("pCap"))
        return inWindow(f.pCap);
    if (name.startsWith(QLatin1String("uc"))) {
        const int k = name.mid(2).toInt(&ok);
        if (ok && k >= 1 && k <= kEntries)
            return inWindow(f.chart.uc[k]);
    }
    if (name.startsWith(QLatin1String("row"))) {
        const int r = name.mid(3).toInt(&ok);
        if (ok && r >= 0 && r < kRows) {
            QRect all;
            for (int col = 1; col <= 5; ++col)
                all |= inWindow(f.chart.uc[EntryAt(r, col)]);
            return all;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--strokes")) {
        for (const Stroke& s : KanaStrokes(args[1])) {
            QStringList points;
            for (const QPointF& p : s)
                points << QStringLiteral("%1,%2").arg(p.x(), 0, 'f', 4).arg(p.y(), 0, 'f', 4);
            std::printf("%s\n", qPrintable(points.join(u' ')));
        }
        return 0;
    }
    QSize screen(1280, 1024);
    if (args.size() >= 2 && args[0] == QLatin1String("--screen")) {
        const QStringList wh = args[1].split(u'x');
        screen = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
        args = args.mid(2);
    }
    if (screen.isEmpty() || args.isEmpty()) {
        std::fprintf(stderr, "usage: layout_probe [--screen WxH] NAME...\n");
        return 2;
    }
    WindowFixture fx;
    fx.platform.screen = screen;
    KanaRecognizer unused;
    if (args.contains(QLatin1String("writebox")))
        fx.kind.mode = DrillMode::Write;
    fx.create().setWriting(unused);
    if (!fx.window->Load()) {
        std::fprintf(stderr, "layout_probe: the window did not start on %dx%d\n", screen.width(), screen.height());
        return 1;
    }
    for (const QString& name : args) {
        const std::optional<QRect> r = place(*fx.window, name);
        if (!r) {
            std::fprintf(stderr, "layout_probe: no control '%s'\n", qPrintable(name));
            return 2;
        }
        std::printf("%d %d %d %d\n", r->x(), r->y(), r->width(), r->height());
    }
    return 0;
}
