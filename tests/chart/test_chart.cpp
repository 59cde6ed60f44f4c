/*
 * Checks the kana chart from its raw bytes up to its parsed entries. The shipped resource is first
 * pinned byte for byte, then LoadData turns it into the Hira, Kata and Roma lists, whose entries
 * and counts are compared with known ones. ParseChart gets small charts put together by line() and
 * bytes() to show how it treats malformed lines. The remaining tests cover how resources are found
 * and copied. The tests share no state and can run in any order.
 */
#include "Doubles.h"
#include "chart/KanaChart.h"

#include <QTest>

using namespace sw;

namespace {

// One chart line as the resource stores it: UTF-16BE, CR LF.
QByteArray line(const QString& text)
{
    QByteArray out;
    // The high byte goes first: か (U+304B) becomes 30 4B, and the added line end becomes 00 0D 00
    // 0A.
    for (QChar c : text + QStringLiteral("\r\n")) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

// The size is passed along because ASCII in UTF-16BE has zero bytes; a string built from the
// pointer alone would end at the first one.
std::string bytes(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

} // namespace

class ChartTest : public QObject {
    Q_OBJECT
private slots:
    void shippedResourceIsByteExact()
    {
        const QByteArray data = EmbeddedResources::instance().load("data", "kana-table");
        QCOMPARE(data.size(), 4856);
        QCOMPARE(data.left(2), QByteArray("\xFE\xFF"));
        // The length 4 is needed: the literal begins with a zero byte and would otherwise give an
        // empty array. The 272 line ends match entries 0 to 271.
        QCOMPARE(data.count(QByteArray("\x00\x0D\x00\x0A", 4)), 272);
        QVERIFY(data.endsWith(QByteArray("\x00\x0D\x00\x0A", 4)));
        // Line 178 ("si") keeps its trailing blank.
        QVERIFY(data.contains(line(QStringLiteral(". スィ si "))));
    }

    void shippedChart_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("hira");
        QTest::addColumn<QString>("kata");
        QTest::addColumn<QString>("roma");
        QTest::newRow("first entry, after the BOM") << 0 << "あ" << "ア" << "a";
        QTest::newRow("empty cell") << 5 << "" << "" << "";
        QTest::newRow("two kana") << 13 << "きゃ" << "キャ" << "kya";
        QTest::newRow("parenthesised") << 25 << "ち" << "チ" << "(t)chi";
        QTest::newRow("katakana only") << 73 << "" << "ヰ" << "(w)i";
        QTest::newRow("wya of Tabelle 1") << 77 << "" << "ヰャ" << "wya";
        QTest::newRow("wya of Tabelle 2") << 141 << "" << "ウャ" << "wya";
        QTest::newRow("one-kana vu") << 146 << "" << "ヴ" << "vu";
        QTest::newRow("trailing blank dropped") << 177 << "" << "スィ" << "si";
        QTest::newRow("hu is ho+small u") << 234 << "" << "ホゥ" << "hu";
        QTest::newRow("last entry") << 271 << "" << "" << "";
        QTest::newRow("slot after the last line") << 272 << "" << "" << "";
    }
    void shippedChart()
    {
        QFETCH(int, index);
        const KanaChart chart = LoadData(EmbeddedResources::instance());
        QCOMPARE(chart.LastEntry, 271);
        // One slot more than the 272 entries, so that index LastEntry + 1 can still be read and is
        // empty.
        QCOMPARE(chart.Hira.size(), 273);
        QTEST(chart.Hira[index], "hira");
        QTEST(chart.Kata[index], "kata");
        QTEST(chart.Roma[index], "roma");
    }

    void contentCounts()
    {
        const KanaChart chart = LoadData(EmbeddedResources::instance());
        int empty = 0, kataOnly = 0, both = 0;
        for (int i = 0; i <= chart.LastEntry; ++i) {
            if (chart.Roma[i].isEmpty()) {
                // Only the Romaji decides that an entry is empty, so kana without Romaji would be
                // miscounted; this check rules that out.
                QVERIFY(chart.Hira[i].isEmpty() && chart.Kata[i].isEmpty());
                ++empty;
            } else if (chart.Hira[i].isEmpty()) {
                ++kataOnly;
            } else {
                ++both;
            }
            if (i >= kLastTable1Entry)
                QVERIFY2(chart.Hira[i].isEmpty(), "Tabelle 2 has no hiragana");
        }
        // The three counts add up to all entries: 68 + 97 + 107 = 272.
        QCOMPARE(empty, 68);
        QCOMPARE(kataOnly, 97);
        QCOMPARE(both, 107);
    }

    // Damaged or odd chart bytes never crash and never spill into other entries.
    void damagedInput_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("lastEntry");
        QTest::addColumn<QStringList>("hira");  // Hira of each parsed line
        QTest::addColumn<QStringList>("roma");

        const QByteArray ok = line(QStringLiteral("か カ ka"));
        QTest::newRow("missing or empty") << QByteArray() << -1 << QStringList() << QStringList();
        QTest::newRow("BOM only") << QByteArray("\xFE\xFF") << -1 << QStringList() << QStringList();
        QTest::newRow("no BOM") << ok << 0 << QStringList{"か"} << QStringList{"ka"};
        // A short line still takes up its entry, so か stays at index 2 and the lines after a
        // damaged one do not move up.
        QTest::newRow("fewer than three fields")
            << (line(QStringLiteral("き キ")) + line(QStringLiteral("く")) + ok) << 2
            << QStringList{"き", "く", "か"} << QStringList{"", "", "ka"};
        // A field that is too long is dropped whole, not cut to two kana, while the Romaji of its
        // line is kept.
        QTest::newRow("three kana in a field")
            << (line(QStringLiteral("きゃあ キャ kya")) + ok) << 1 << QStringList{"", "か"} << QStringList{"kya", "ka"};
        QTest::newRow("code unit of U+8000 or above")
            << (line(QString(QChar(0x8A9E)) + QStringLiteral(" ゴ go")) + ok) << 1 << QStringList{"", "か"}
            << QStringList{"go", "ka"};
        // chopped(2) removes the two bytes of the LF. The line is then not counted, and LastEntry
        // stays 0.
        QTest::newRow("last line without LF is lost")
            << (ok + line(QStringLiteral("こ コ ko")).chopped(2)) << 0 << QStringList{"か"} << QStringList{"ka"};
        QTest::newRow("extra fields ignored")
            << line(QStringLiteral("か カ ka x y")) << 0 << QStringList{"か"} << QStringList{"ka"};
    }
    void damagedInput()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, hira);
        QFETCH(QStringList, roma);
        const KanaChart chart = ParseChart(bytes(QByteArray("\xFE\xFF") + data));
        QTEST(chart.LastEntry, "lastEntry");
        QCOMPARE(chart.Hira.size(), chart.LastEntry + 2);
        for (int i = 0; i < hira.size(); ++i) {
            QCOMPARE(chart.Hira[i], hira[i]);
            QCOMPARE(chart.Roma[i], roma[i]);
        }
        // Far past the end of these lists; the accessor answers with an empty string.
        QCOMPARE(chart.hira(9999), QString());
    }

    void resourceTextKeepsEveryByte()
    {
        test::MapResources store;
        // All 256 byte values, with zero as the first, so a copy that stops at a zero byte would
        // come back empty.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        store.items.insert("DATA/ALL", all);
        const std::string text = ResourceText(store, "data", "All");
        QCOMPARE(QByteArray(text.data(), qsizetype(text.size())), all);
        QVERIFY(ResourceText(store, "DATA", "missing").empty());
    }

    void embeddedNamesIgnoreCase()
    {
        const auto& store = EmbeddedResources::instance();
        QCOMPARE(store.load("DATA", "Kana-Table").size(), 4856);
        QCOMPARE(store.load("data", "KANA-TABLE").size(), 4856);
        // The name is not resolved as a path, even where it would lead back to an existing
        // resource.
        QVERIFY(store.load("DATA", "../DATA/KANA-TABLE").isEmpty());
        QVERIFY(store.load("", "").isEmpty());
    }
};

QTEST_APPLESS_MAIN(ChartTest)
#include "test_chart.moc"
