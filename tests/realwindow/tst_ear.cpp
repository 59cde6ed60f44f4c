// The ear that answers the listening drill in the real window, on what the
// program's player writes to SDL's disk driver: every recording the chart
// is spoken with is heard as itself, in the order played, and as nothing
// else; homophones are one sound; words, effects, a cut syllable and one
// still being written are not heard as syllables.
#include "Ear.h"
#include "chart/KanaChart.h"
#include "platform/ResourceStore.h"
#include "sound/ResSound.h"
#include "sound/SdlWavePlayer.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace sw;
using swtest::Ear;

namespace {

QSet<QString> asSet(const QStringList& l)
{
    return QSet<QString>(l.begin(), l.end());
}

} // namespace

class TestEar : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int run = 0;
    const Ear ear{EmbeddedResources::instance(), SdlWavePlayer::kFrequency, SdlWavePlayer::kChannels};

    // What the device was given for SOUNDS ("TYPE/NAME", each played to its
    // end, or "TYPE/NAME ~MS", cut by the next after MS), on a fresh player
    // whose device takes a buffer every DELAY ms.
    QVector<qint16> capture(const QStringList& sounds, int delayMs)
    {
        const QString path = dir.filePath(QStringLiteral("out%1.raw").arg(++run));
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(path));
        qputenv("SDL_DISKAUDIODELAY", QByteArray::number(delayMs));
        {
            SdlWavePlayer player;
            ResSound sound(EmbeddedResources::instance(), player, [](int ms) { QThread::msleep(ulong(ms)); });
            for (const QString& what : sounds) {
                const QString name = what.section(u' ', 0, 0);
                sound.PlayResSound(name.section(u'/', 0, 0), name.section(u'/', 1), SND_ASYNC);
                if (what.contains(u'~')) {
                    QThread::msleep(what.section(u'~', 1).toULong());
                    continue;
                }
                // To its end and the buffer of silence after it, however
                // slow the machine.
                QDeadlineTimer limit(60000);
                while (player.isPlaying() && !limit.hasExpired())
                    QThread::msleep(2);
            }
        }  // closing the device flushes the file
        qunsetenv("SDL_DISKAUDIODELAY");
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray raw = f.readAll();
        QVector<qint16> s(raw.size() / 2);
        std::memcpy(s.data(), raw.constData(), std::size_t(s.size()) * 2);
        return s;
    }

    QList<Ear::Heard> listen(const QVector<qint16>& s)
    {
        return ear.listen(s);
    }

    static QString names(const QList<Ear::Heard>& heard)
    {
        QStringList l;
        for (const Ear::Heard& h : heard)
            l << h.names.join(u'=');
        return l.join(QStringLiteral(", "));
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(qgetenv("SDL_AUDIODRIVER"), QByteArray("disk"));
        QVERIFY(dir.isValid());
    }

    // Played as the drill plays them: by the entry's table and romaji.
    void everyRecordingIsHeardAsItself()
    {
        const KanaChart chart = LoadData(EmbeddedResources::instance());
        QStringList played;
        QList<int> entries;
        for (int k = 1; k <= kEntries; ++k)
            if (!chart.roma(k - 1).isEmpty() && !played.contains(SoundName(chart, k))) {
                played << SoundName(chart, k);
                entries << k;
            }
        QCOMPARE(played.size(), 204);
        QStringList sounds;
        for (int k : std::as_const(entries))
            sounds << QStringLiteral("WAV-TAB") + TableDigit(k) + u'/' + chart.roma(k - 1);
        // A buffer every millisecond: ten times as fast as played, the same samples.
        const QVector<qint16> s = capture(sounds, 1);
        const QList<Ear::Heard> heard = listen(s);
        QCOMPARE(heard.size(), played.size());
        double lowest = 1, closest = 0;
        QString pair;
        qint64 end = 0;
        for (qsizetype i = 0; i < played.size(); ++i) {
            const Ear::Heard& h = heard[i];
            QVERIFY2(h.names.contains(played[i]), qPrintable(played[i] + QStringLiteral(" heard as ") + h.names.join(u'=')));
            QVERIFY2(h.next < Ear::kSure, qPrintable(played[i] + QStringLiteral(" is also near ") + h.nextName));
            QVERIFY(h.endFrame > end);
            end = h.endFrame;
            lowest = std::min(lowest, h.score);
            if (h.next > closest) {
                closest = h.next;
                pair = played[i] + u'~' + h.nextName;
            }
        }
        QVERIFY(end <= s.size() / SdlWavePlayer::kChannels);
        qInfo("lowest score %.6f; closest other sound %.4f (%s)", lowest, closest, qPrintable(pair));
    }

    void homophonesAreOneSound()
    {
        QSet<QSet<QString>> got, expected;
        for (const QStringList& g : ear.groups())
            got << asSet(g);
        for (const QStringList& g : Homophones())
            expected << asSet(g);
        QCOMPARE(got, expected);
        QCOMPARE(ear.sounds(), 204 - 18);  // 14 pairs and 2 threes
    }

    // The script asks while the program is still writing: half a syllable
    // is not heard yet.
    void aSyllableIsHeardOnceWritten()
    {
        QVector<qint16> s = capture({"WAV-TAB1/ka"}, 1);
        const QList<Ear::Heard> whole = listen(s);
        QCOMPARE(whole.size(), 1);
        const qint64 end = whole.first().endFrame;
        const qint64 half = qint64(0.1 * SdlWavePlayer::kFrequency);  // ka is over 0.2 s
        QCOMPARE(listen(s.mid(0, (end - half) * SdlWavePlayer::kChannels)).size(), 0);
        QCOMPARE(listen(s.mid(0, end * SdlWavePlayer::kChannels)).size(), 1);
    }

    // Each case: what is played, how fast the device takes it (ms a
    // buffer; cutting a sound needs a slow one), the syllables heard.
    void onlyWholeSyllablesAreHeard_data()
    {
        QTest::addColumn<QStringList>("sounds");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("words") << QStringList{"WAV-TEXT/Konnichiwa", "WAV-TEXT/Sayonara", "WAV-TEXT/Hiragana",
                                              "WAV-TEXT/Katakana", "WAV-TEXT/Romaji"}
                               << 1 << QStringList{};
        QTest::newRow("effects") << QStringList{"WAV-SND/PlasticPipe", "WAV-SND/PlasticPipeSlow", "WAV-SND/Spica",
                                                "WAV-SND/DoinkS", "WAV-SND/Notification"}
                                 << 1 << QStringList{};
        // The start of a drill: its sound, the first question right after.
        QTest::newRow("after the start sound") << QStringList{"WAV-SND/PlasticPipe", "WAV-TAB1/ka"} << 1
                                               << QStringList{"WAV-TAB1/KA"};
        // A wrong click's sound cut by the next question.
        QTest::newRow("cutting a sound") << QStringList{"WAV-SND/Spica ~150", "WAV-TAB1/(w)o"} << 20
                                         << QStringList{"WAV-TAB1/(W)O"};
        QTest::newRow("cut short") << QStringList{"WAV-TAB1/sa ~60", "WAV-SND/DoinkS"} << 100 << QStringList{};
        QTest::newRow("alike") << QStringList{"WAV-TAB1/ka", "WAV-TAB1/ga", "WAV-TAB1/shi", "WAV-TAB1/(t)chi",
                                              "WAV-TAB1/wa", "WAV-TAB1/o", "WAV-TAB1/sa", "WAV-TAB1/za"}
                               << 1
                               << QStringList{"WAV-TAB1/KA", "WAV-TAB1/GA", "WAV-TAB1/SHI", "WAV-TAB1/(T)CHI",
                                              "WAV-TAB1/WA", "WAV-TAB1/O", "WAV-TAB1/SA", "WAV-TAB1/ZA"};
    }
    void onlyWholeSyllablesAreHeard()
    {
        QFETCH(QStringList, sounds);
        QFETCH(int, delay);
        QFETCH(QStringList, heard);
        const QList<Ear::Heard> got = listen(capture(sounds, delay));
        QVERIFY2(got.size() == heard.size(), qPrintable(names(got)));
        for (qsizetype i = 0; i < heard.size(); ++i)
            QVERIFY2(got[i].names.contains(heard[i]), qPrintable(names(got)));
    }
};

QTEST_GUILESS_MAIN(TestEar)
#include "tst_ear.moc"
