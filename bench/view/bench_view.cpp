// Chart loading and display switches, measured on the real window offscreen.
#include "WindowFixture.h"

#include <QTest>

using namespace sw;

class ViewBench : public QObject {
    Q_OBJECT
    test::WindowFixture fx;

private slots:
    void initTestCase() { fx.load(); }

    void loadData()
    {
        QBENCHMARK {
            const KanaChart chart = LoadData(EmbeddedResources::instance());
            QCOMPARE(chart.LastEntry, 271);
        }
    }

    // Fill of all 272 cells plus SetSel, alternating so every run changes them.
    void displaySwitch()
    {
        bool roma = false;
        QBENCHMARK {
            roma = !roma;
            if (roma)
                fx.view().SetRoma();
            else
                fx.view().SetHira();
        }
    }

    void scriptSwitchWithHandlers()
    {
        int sys = 0;
        QBENCHMARK {
            sys = 1 - sys;
            fx.c().uoSys[sys]->setValue(true);
        }
    }
};

QTEST_MAIN(ViewBench)
#include "bench_view.moc"
