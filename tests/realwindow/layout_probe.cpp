// Prints where the program's own layout puts the controls that the
// real-window tests click on or take pictures of, so that the scripts need
// not recompute it from twips.
//
//   layout_probe [--screen WxH] NAME...
//
// NAME: ckStart, cClose, cMin, pCap, uc<K> (the chart cell of entry K) or row<R>
// (the five vowel cells of chart row R together). Prints "X Y W H" per name
// in window pixels: the window started on the same start-up path with the
// test doubles, at 96 dpi like the scripts' X servers, on a screen of WxH
// (default 1280x1024).
#include "WindowFixture.h"
#include "chart/KanaChart.h"

#include <QApplication>

#include <cstdio>

using namespace sw;
using namespace sw::test;

namespace {

QRect inWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

std::optional<QRect> place(Form& f, const QString& name)
{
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
    if (!fx.create().Load()) {
        std::fprintf(stderr, "layout_probe: the window did not start on %dx%d\n", screen.width(), screen.height());
        return 1;
    }
    Form& f = WindowParts::form(*fx.window);
    for (const QString& name : args) {
        const std::optional<QRect> r = place(f, name);
        if (!r) {
            std::fprintf(stderr, "layout_probe: no control '%s'\n", qPrintable(name));
            return 2;
        }
        std::printf("%d %d %d %d\n", r->x(), r->y(), r->width(), r->height());
    }
    return 0;
}
