// The embedded sound resources: one pronunciation per romaji of each table and
// nothing else, the words and effects, and every file a plain 16-bit PCM WAVE
// of the format and length the player and the drill expect.
#include "chart/KanaChart.h"
#include "platform/ResourceStore.h"

#include <QDir>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace sw;

namespace {

struct Wave {
    int channels = 0;
    int rate = 0;
    QByteArray data;
    double seconds() const { return double(data.size()) / (channels * 2) / rate; }
};

// Accepts only the canonical 44-byte header: RIFF, WAVE, a 16-byte fmt chunk
// of plain PCM at 16 bits, then the data chunk up to the end of the file.
QString parseWave(const QByteArray& b, Wave& w)
{
    if (b.size() < 44)
        return QStringLiteral("shorter than a header (%1 bytes)").arg(b.size());
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    auto u32 = [p](int at) { return qFromLittleEndian<quint32>(p + at); };
    auto u16 = [p](int at) { return qFromLittleEndian<quint16>(p + at); };
    if (b.mid(0, 4) != "RIFF" || b.mid(8, 4) != "WAVE" || b.mid(12, 4) != "fmt " || b.mid(36, 4) != "data")
        return QStringLiteral("not a plain RIFF/WAVE/fmt/data layout");
    if (u32(4) != quint32(b.size() - 8))
        return QStringLiteral("RIFF size %1 for a file of %2 bytes").arg(u32(4)).arg(b.size());
    if (u32(16) != 16 || u16(20) != 1 || u16(34) != 16)
        return QStringLiteral("not 16-bit PCM with a 16-byte fmt chunk");
    w.channels = u16(22);
    w.rate = int(u32(24));
    if (w.channels < 1 || w.rate <= 0 || u16(32) != w.channels * 2 || u32(28) != quint32(w.rate * w.channels * 2))
        return QStringLiteral("inconsistent block align or byte rate");
    if (u32(40) != quint32(b.size() - 44) || u32(40) % (w.channels * 2) != 0)
        return QStringLiteral("data size %1 does not fill the file of %2 bytes").arg(u32(40)).arg(b.size());
    w.data = b.mid(44);
    return {};
}

const QStringList kWords = {"Hiragana", "Katakana", "Romaji", "Konnichiwa", "Sayonara"};

struct Effect {
    const char* name;  // as the drill asks for it
    int channels;
    int rate;
    double seconds;
};
const Effect kEffects[] = {
    {"PlasticPipe", 1, 44100, 0.35},  {"PlasticPipeSlow", 1, 32000, 0.482}, {"Spica", 1, 44100, 0.75},
    {"DoinkS", 1, 44100, 0.35},       {"Vega", 1, 22050, 4.0},              {"Notification", 2, 22050, 0.75},
    {"Pollux", 1, 44100, 2.0},        {"TempleBell", 1, 48000, 2.5},        {"Whisper", 2, 16000, 2.0},
    {"Air", 2, 16000, 4.0},
};

QByteArray load(const QString& type, const QString& name)
{
    return EmbeddedResources::instance().load(type, name);
}

QSet<QString> upper(const QStringList& names)
{
    QSet<QString> s;
    for (const QString& n : names)
        s.insert(n.toUpper());
    return s;
}

} // namespace

class TestSoundAssets : public QObject {
    Q_OBJECT
    KanaChart chart;

    // The distinct non-empty romaji of entries first..last, as the chart spells them.
    QStringList romaji(int first, int last) const
    {
        QStringList out;
        for (int k = first; k <= last; ++k) {
            const QString r = chart.roma(k - 1);
            if (!r.isEmpty() && !out.contains(r))
                out << r;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        chart = LoadData(EmbeddedResources::instance());
        QCOMPARE(chart.LastEntry, 271);
    }

    // Exactly the expected names per type, each found by its mixed-case name.
    void inventory_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("count");
        QTest::newRow("Tabelle 1") << "WAV-TAB1" << romaji(1, kLastTable1Entry) << 112;
        QTest::newRow("Tabelle 2") << "WAV-TAB2" << romaji(kLastTable1Entry + 1, kEntries) << 92;
        QTest::newRow("words") << "WAV-TEXT" << kWords << 5;
        QStringList effects;
        for (const Effect& e : kEffects)
            effects << e.name;
        QTest::newRow("effects") << "WAV-SND" << effects << 10;
    }
    void inventory()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, names);
        QFETCH(int, count);
        QCOMPARE(names.size(), count);
        for (const QString& n : names)
            QVERIFY2(!load(type, n).isEmpty(), qPrintable(type + "/" + n + " not found"));
        const QStringList stored = QDir(":/res/" + type).entryList(QDir::Files);
        QCOMPARE(upper(stored), upper(names));
        QCOMPARE(stored.size(), count);
    }

    // Every file: format, length, level, and no click at either end.
    void format_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("minSeconds");
        QTest::addColumn<double>("maxSeconds");
        const auto rows = [](const QString& type, const QStringList& names, double lo, double hi) {
            for (const QString& n : names)
                QTest::addRow("%s/%s", qPrintable(type), qPrintable(n)) << type << n << 1 << 16000 << lo << hi;
        };
        rows("WAV-TAB1", romaji(1, kLastTable1Entry), 0.09, 0.48);
        rows("WAV-TAB2", romaji(kLastTable1Entry + 1, kEntries), 0.09, 0.48);
        rows("WAV-TEXT", kWords, 0.4, 0.7);
        for (const Effect& e : kEffects)
            QTest::addRow("WAV-SND/%s", e.name) << "WAV-SND" << e.name << e.channels << e.rate
                                                << e.seconds - 0.05 << e.seconds + 0.05;
    }
    void format()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(double, minSeconds);
        QFETCH(double, maxSeconds);
        Wave w;
        const QString err = parseWave(load(type, name), w);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(w.channels, channels);
        QCOMPARE(w.rate, rate);
        QVERIFY2(w.seconds() >= minSeconds && w.seconds() <= maxSeconds,
                 qPrintable(QString::number(w.seconds()) + " s"));

        const auto* s = reinterpret_cast<const qint16*>(w.data.constData());
        const qsizetype n = w.data.size() / 2;
        int peak = 0;
        for (qsizetype i = 0; i < n; ++i)
            peak = std::max(peak, std::abs(int(qFromLittleEndian(s[i]))));
        const double peakDb = 20 * std::log10(peak / 32768.0);
        QVERIFY2(peakDb > -6.5 && peakDb < -1.0, qPrintable(QString("peak %1 dBFS").arg(peakDb)));
        for (int c = 0; c < channels; ++c) {
            QVERIFY2(std::abs(qFromLittleEndian(s[c])) < 600, "starts with a click");
            QVERIFY2(std::abs(qFromLittleEndian(s[n - channels + c])) < 600, "ends with a click");
        }
    }

    void slowPipeIsThePipeAtAnotherRate()
    {
        Wave pipe, slow;
        QVERIFY(parseWave(load("WAV-SND", "PlasticPipe"), pipe).isEmpty());
        QVERIFY(parseWave(load("WAV-SND", "PlasticPipeSlow"), slow).isEmpty());
        QCOMPARE(slow.channels, pipe.channels);
        QCOMPARE(slow.rate, 32000);
        QVERIFY(slow.data == pipe.data);
    }

    // Entries 78-80 and 142-144 share their romaji but not their kana.
    void sharedRomajiSoundDifferent_data()
    {
        QTest::addColumn<int>("entry1");
        QTest::addColumn<int>("entry2");
        QTest::newRow("wya") << 78 << 142;
        QTest::newRow("wyu") << 79 << 143;
        QTest::newRow("wyo") << 80 << 144;
    }
    void sharedRomajiSoundDifferent()
    {
        QFETCH(int, entry1);
        QFETCH(int, entry2);
        const QString r = chart.roma(entry1 - 1);
        QCOMPARE(chart.roma(entry2 - 1), r);
        QVERIFY(chart.kata(entry1 - 1) != chart.kata(entry2 - 1));
        Wave a, b;
        QVERIFY(parseWave(load("WAV-TAB" + TableDigit(entry1), r), a).isEmpty());
        QVERIFY(parseWave(load("WAV-TAB" + TableDigit(entry2), r), b).isEmpty());
        QVERIFY(a.data != b.data);
    }
};

QTEST_GUILESS_MAIN(TestSoundAssets)
#include "test_sound_assets.moc"
