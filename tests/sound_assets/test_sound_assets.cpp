// The embedded sound resources: one pronunciation per romaji of each table and
// nothing else, the words and effects, and every file a plain 16-bit PCM WAVE
// of the format and length the player and the drill expect, ending in silence.
// The pronunciations follow the generator's reading table, no two of them are
// the same recording unless the two syllables sound the same, and their pitch
// moves as a voice's does.
#include "chart/KanaChart.h"
#include "platform/ResourceStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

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

// The level every spoken file is brought to: the RMS of its 10 ms frames within
// 30 dB of its loudest one, in dBFS.
constexpr double kSpeechLevelDb = -17;

double activeLevelDb(const qint16* s, qsizetype n, int rate)
{
    const qsizetype frame = rate / 100;
    std::vector<double> e;
    for (qsizetype i = 0; i + frame <= n; i += frame) {
        double sum = 0;
        for (qsizetype j = i; j < i + frame; ++j)
            sum += double(qFromLittleEndian(s[j])) * qFromLittleEndian(s[j]);
        e.push_back(sum / frame);
    }
    const double loud = *std::max_element(e.begin(), e.end());
    double sum = 0;
    int count = 0;
    for (double x : e)
        if (x >= loud * 1e-3) {
            sum += x;
            ++count;
        }
    return 10 * std::log10(sum / count / 32768.0 / 32768.0);
}

// The fundamental frequency of each voiced frame: 40 ms windows every 10 ms,
// within 20 dB of the loudest, whose normalised autocorrelation peaks above
// 0.7 at a lag of 70-500 Hz.
std::vector<double> pitchTrack(const std::vector<float>& s, int rate)
{
    const int win = rate / 25, hop = rate / 100, minLag = rate / 500, maxLag = rate / 70;
    std::vector<double> energy;
    for (size_t i = 0; i + win + maxLag <= s.size(); i += hop) {
        double e = 0;
        for (int j = 0; j < win; ++j)
            e += double(s[i + j]) * s[i + j];
        energy.push_back(e);
    }
    const double loud = energy.empty() ? 0 : *std::max_element(energy.begin(), energy.end());
    std::vector<double> f0;
    for (size_t k = 0; k < energy.size(); ++k) {
        if (energy[k] <= loud * 0.01)
            continue;
        const size_t i = k * hop;
        double best = 0;
        int bestLag = 0;
        for (int lag = minLag; lag <= maxLag; ++lag) {
            double xy = 0, yy = 0;
            for (int j = 0; j < win; ++j) {
                xy += double(s[i + j]) * s[i + j + lag];
                yy += double(s[i + j + lag]) * s[i + j + lag];
            }
            const double r = xy / std::sqrt(energy[k] * yy + 1e-9);
            if (r > best) {
                best = r;
                bestLag = lag;
            }
        }
        if (best > 0.7)
            f0.push_back(double(rate) / bestLag);
    }
    return f0;
}

// Semitones between the lowest and the highest pitch of the voiced frames.
double pitchRangeSemitones(const std::vector<float>& s, int rate)
{
    const std::vector<double> f0 = pitchTrack(s, rate);
    if (f0.size() < 2)
        return 0;
    const auto [lo, hi] = std::minmax_element(f0.begin(), f0.end());
    return 12 * std::log2(*hi / *lo);
}

// Mono samples with the two views the likeness test compares: the samples
// themselves and their loudness contour (dB of each 5 ms frame's energy
// against the recording's peak, floored at -60 dB), which weighs a quiet
// consonant as much as the loud vowel after it.
struct Voice {
    std::vector<float> s;
    std::vector<double> contour;
};

constexpr int kFrame = 80;  // 5 ms at 16 kHz
constexpr double kFloorDb = -60;

Voice voice(const QByteArray& pcm)
{
    Voice v;
    const auto* p = reinterpret_cast<const qint16*>(pcm.constData());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        v.s.push_back(qFromLittleEndian(p[i]));
    float peak = 1;
    for (float x : v.s)
        peak = std::max(peak, std::abs(x));
    for (size_t i = 0; i + kFrame <= v.s.size(); i += kFrame) {
        double e = 0;
        for (int j = 0; j < kFrame; ++j)
            e += double(v.s[i + j]) * v.s[i + j];
        v.contour.push_back(std::max(kFloorDb, 10 * std::log10(e / kFrame / peak / peak + 1e-12)));
    }
    return v;
}

// Mean contour difference at the best shift of up to 20 ms; frames past an
// end count as silence, so a longer recording differs by what it adds.
double contourDistance(const Voice& a, const Voice& b, int& shift)
{
    const int n = int(std::max(a.contour.size(), b.contour.size()));
    auto at = [](const Voice& v, int i) { return i >= 0 && i < int(v.contour.size()) ? v.contour[i] : kFloorDb; };
    double best = 1e9;
    for (int off = -4; off <= 4; ++off) {
        double d = 0;
        for (int i = 0; i < n; ++i)
            d += std::abs(at(a, i) - at(b, i + off));
        if (d / n < best) {
            best = d / n;
            shift = off;
        }
    }
    return best;
}

// Best normalised correlation of the samples within 5 ms of a frame shift.
double correlation(const Voice& a, const Voice& b, int shift)
{
    double ea = 0, eb = 0, best = 0;
    for (float x : a.s)
        ea += double(x) * x;
    for (float x : b.s)
        eb += double(x) * x;
    for (int lag = shift * kFrame - kFrame; lag <= shift * kFrame + kFrame; ++lag) {
        double dot = 0;
        for (int i = std::max(0, -lag); i < int(a.s.size()) && i + lag < int(b.s.size()); ++i)
            dot += double(a.s[i]) * b.s[i + lag];
        best = std::max(best, dot / std::sqrt(ea * eb));
    }
    return best;
}

// The same recording, give or take a shift, a trim or the gain: different
// syllables of one vowel come no nearer than about 0.6 dB (gyo/dyo, mi/ni),
// ho cut down to its vowel was 0.18 dB from o.
bool sameRecording(const Voice& a, const Voice& b)
{
    int shift = 0;
    return contourDistance(a, b, shift) < 0.35 && correlation(a, b, shift) > 0.99;
}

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
    QList<QStringList> table;          // the rows of the reading table
    QHash<QString, QString> readings;  // "TYPE/NAME" -> the phonemes Open JTalk speaks for it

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
        QFile f(QStringLiteral(SW_READINGS_TABLE));
        QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), SW_READINGS_TABLE);
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).chopped(1);
            if (!line.startsWith('#'))
                table << line.split('\t');
        }
        for (const QStringList& c : table)
            if (c.size() > 6)
                readings.insert(c[0] + "/" + c[1], c[6]);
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
        rows("WAV-TEXT", kWords, 0.5, 0.7);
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
        if (type == "WAV-SND") {
            QVERIFY2(peakDb > -6.5 && peakDb < -1.0, qPrintable(QString("peak %1 dBFS").arg(peakDb)));
        } else {
            // Speech is matched by its level, not its peak; the peak keeps headroom.
            QVERIFY2(peakDb > -12 && peakDb < -1.0, qPrintable(QString("peak %1 dBFS").arg(peakDb)));
            const double level = activeLevelDb(s, n, rate);
            QVERIFY2(std::abs(level - kSpeechLevelDb) < 0.5, qPrintable(QString("level %1 dBFS").arg(level)));
        }
        for (int c = 0; c < channels; ++c) {
            QVERIFY2(std::abs(qFromLittleEndian(s[c])) < 600, "starts with a click");
            QVERIFY2(std::abs(qFromLittleEndian(s[n - channels + c])) < 600, "ends with a click");
        }

        // Ends in silence, and gets there by dying away: a voice cut off and
        // faded in a few ms falls from 20 % to 3 % of the peak in about 3 ms.
        const qsizetype frames = n / channels;
        auto lastAbove = [&](double fraction) {
            for (qsizetype i = n - 1; i >= 0; --i)
                if (std::abs(int(qFromLittleEndian(s[i]))) > fraction * peak)
                    return i / channels;
            return qsizetype(-1);
        };
        const qsizetype quiet = lastAbove(0.03);
        QVERIFY2(frames - 1 - quiet >= rate / 100,
                 qPrintable(QString("%1 ms of the last 10 ms above 3 % of the peak")
                                .arg(1000.0 * (quiet - (frames - 1 - rate / 100)) / rate)));
        const double decayMs = 1000.0 * (quiet - lastAbove(0.2)) / rate;
        QVERIFY2(decayMs >= 8, qPrintable(QString("falls from 20 % to 3 % of the peak in %1 ms").arg(decayMs)));
    }

    // The generator's reading table covers every pronunciation with the chart's
    // kana. What is spoken is the kana where Open JTalk reads it as the romaji
    // asks; any other text says why, and reads as the romaji asks unless no
    // spelling can ("nearest").
    void readingTable()
    {
        QSet<QString> expected;
        for (int k = 1; k <= kEntries; ++k) {
            const QString r = chart.roma(k - 1);
            if (!r.isEmpty()) {
                const QString kana = chart.hira(k - 1).isEmpty() ? chart.kata(k - 1) : chart.hira(k - 1);
                expected.insert("WAV-TAB" + TableDigit(k) + "/" + r.toUpper() + " " + kana);
            }
        }
        QSet<QString> seen;
        int respelled = 0;
        for (const QStringList& c : table) {
            const QString line = c.join(' ');
            QCOMPARE(c.size(), 8);
            const QString &kana = c[2], wanted = c[3], heard = c[4], spoken = c[5], said = c[6], why = c[7];
            QVERIFY2(expected.contains(c[0] + "/" + c[1] + " " + kana), qPrintable(line));
            QVERIFY2(!seen.contains(c[0] + "/" + c[1]), qPrintable("twice: " + line));
            seen.insert(c[0] + "/" + c[1]);
            QVERIFY2(wanted.contains(QRegularExpression("^[a-zN]+( [a-zN]+)*$")), qPrintable(line));
            QVERIFY2(heard == wanted || !why.isEmpty(), qPrintable("misread without a reason: " + line));
            QVERIFY2((spoken == kana) == why.isEmpty() || heard != wanted, qPrintable(line));
            QVERIFY2(spoken != kana || said == heard, qPrintable(line));
            QVERIFY2(said == wanted || why.startsWith("nearest"), qPrintable("reads wrong: " + line));
            respelled += !why.isEmpty();
        }
        QCOMPARE(seen.size(), 204);
        QCOMPARE(seen.size(), expected.size());
        QVERIFY(respelled > 0);
    }

    // No two pronunciations are one recording unless they are listed as
    // homophones, and the listed ones are those the table speaks alike: the
    // reading table must give each pair the same phonemes.
    void distinctRecordings()
    {
        QSet<QString> listed;
        for (const QStringList& group : Homophones())
            for (const QString& a : group)
                for (const QString& b : group) {
                    QVERIFY2(readings.contains(a) && readings.contains(b), qPrintable(group.join(" ")));
                    QVERIFY2(readings[a] == readings[b], qPrintable(a + " " + b + " are spoken differently"));
                    listed << a + " " + b;
                }
        const QStringList names = readings.keys();
        std::vector<Voice> voices;
        for (const QString& n : names) {
            Wave w;
            QVERIFY(parseWave(load(n.section('/', 0, 0), n.section('/', 1)), w).isEmpty());
            voices.push_back(voice(w.data));
        }
        QStringList same, missed;
        for (int i = 0; i < names.size(); ++i)
            for (int j = i + 1; j < names.size(); ++j) {
                const QString pair = names[i] + " " + names[j];
                const bool alike = readings[names[i]] == readings[names[j]];
                if (alike && !listed.contains(pair))
                    missed << pair;
                if (sameRecording(voices[i], voices[j]) != alike)
                    same << pair + (alike ? " differ" : " are one recording");
            }
        QVERIFY2(missed.isEmpty(), qPrintable("spoken alike but not listed: " + missed.join(", ")));
        QVERIFY2(same.isEmpty(), qPrintable(same.join(", ")));
    }

    // The likeness test sees a copy moved by a sample and a little quieter
    // (how ho once was o); the table of pairs above checks the rest.
    void sameRecordingSeesAMovedCopy()
    {
        Wave o;
        QVERIFY(parseWave(load("WAV-TAB1", "o"), o).isEmpty());
        QByteArray moved(2, '\0');
        const auto* s = reinterpret_cast<const qint16*>(o.data.constData());
        for (qsizetype i = 0; i + 1 < o.data.size() / 2; ++i) {
            const qint16 v = qToLittleEndian(qint16(std::lround(0.9 * qFromLittleEndian(s[i]))));
            moved.append(reinterpret_cast<const char*>(&v), 2);
        }
        QVERIFY(sameRecording(voice(o.data), voice(moved)));
    }

    // A formant synthesizer speaks at one pitch; a voice rises and falls even
    // on one syllable. Three in four recordings move by 3 semitones or more
    // (espeak-ng's did in one of twenty, Mei's in nine of ten).
    void pitchMoves()
    {
        QStringList names = readings.keys();
        for (const QString& w : kWords)
            names << "WAV-TEXT/" + w;
        QStringList flat;
        for (const QString& n : names) {
            Wave w;
            QVERIFY(parseWave(load(n.section('/', 0, 0), n.section('/', 1)), w).isEmpty());
            if (pitchRangeSemitones(voice(w.data).s, w.rate) < 3)
                flat << n;
        }
        QVERIFY2(flat.size() * 4 <= names.size(),
                 qPrintable(QString("%1 of %2 flat: ").arg(flat.size()).arg(names.size()) + flat.join(", ")));
    }

    // The pitch track sees a tone's pitch and a glide's range.
    void pitchTrackFollowsATone()
    {
        std::vector<float> tone, glide;
        double phase = 0;
        for (int i = 0; i < 8000; ++i) {
            tone.push_back(float(8000 * std::sin(2 * M_PI * 200 * i / 16000.0)));
            phase += 2 * M_PI * (200 * std::exp2(i / 8000.0 * 4 / 12)) / 16000.0;  // 4 semitones up
            glide.push_back(float(8000 * std::sin(phase)));
        }
        const std::vector<double> f0 = pitchTrack(tone, 16000);
        QVERIFY(f0.size() > 30);
        for (double f : f0)
            QVERIFY2(std::abs(f - 200) < 3, qPrintable(QString::number(f)));
        QVERIFY(pitchRangeSemitones(tone, 16000) < 0.3);
        const double range = pitchRangeSemitones(glide, 16000);
        QVERIFY2(range > 3.3 && range < 4.5, qPrintable(QString::number(range)));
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
