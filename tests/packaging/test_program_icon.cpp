#include "platform/ProgramIcon.h"

#include <QImage>
#include <QPixmap>
#include <QtTest>

class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void offersEverySize();
    void eachSizeIsItsOwnRendering_data();
    void eachSizeIsItsOwnRendering();
};

static const QList<int> kSizes{16, 22, 24, 32, 48, 64, 128, 256};

void ProgramIconTest::offersEverySize()
{
    QList<QSize> expected;
    for (int s : kSizes)
        expected << QSize(s, s);
    QCOMPARE(sw::ProgramIcon().availableSizes(), expected);
}

void ProgramIconTest::eachSizeIsItsOwnRendering_data()
{
    QTest::addColumn<int>("size");
    for (int s : kSizes)
        QTest::addRow("%d", s) << s;
}

// A missing or misnamed file would not show as a gap: QIcon would quietly
// scale another size. So each size must be the embedded PNG itself.
void ProgramIconTest::eachSizeIsItsOwnRendering()
{
    QFETCH(int, size);
    const QImage file(QStringLiteral(":/res/ICON/SILBENWERKER-%1.PNG").arg(size));
    QVERIFY(!file.isNull());
    QCOMPARE(file.size(), QSize(size, size));
    // Opaque in the middle: the tile, not a transparent render.
    QCOMPARE(qAlpha(file.pixel(size / 2, size / 2)), 255);

    const QImage shown = sw::ProgramIcon().pixmap(QSize(size, size)).toImage();
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QTEST_MAIN(ProgramIconTest)
#include "test_program_icon.moc"
