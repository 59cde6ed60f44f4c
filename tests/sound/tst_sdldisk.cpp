// SdlWavePlayer on SDL's disk audio driver: the device output lands in a file
// of raw samples in the device format, which the tests read back.
#include "WaveFixture.h"
#include "sound/SdlWavePlayer.h"
#include "sound/Sound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <SDL.h>
#include <cmath>
#include <cstdlib>

using namespace sw;

namespace {

constexpr int kRate = SdlWavePlayer::kFrequency;
constexpr int kLoud = 3000; // well above conversion noise, well below the tone

// The left channel of what the device was given.
QVector<qint16> readLeft(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    const auto* s = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype frames = raw.size() / qsizetype(sizeof(qint16) * SdlWavePlayer::kChannels);
    QVector<qint16> left(frames);
    for (qsizetype i = 0; i < frames; ++i)
        left[i] = s[i * SdlWavePlayer::kChannels];
    return left;
}

struct Span {
    qsizetype first = -1;
    qsizetype last = -1;
    double seconds() const { return first < 0 ? 0.0 : double(last - first + 1) / kRate; }
};

Span loudSpan(const QVector<qint16>& s)
{
    Span span;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (std::abs(int(s[i])) > kLoud) {
            if (span.first < 0)
                span.first = i;
            span.last = i;
        }
    }
    return span;
}

// Frequency from the rising zero crossings in [from, to).
double frequency(const QVector<qint16>& s, qsizetype from, qsizetype to)
{
    int rising = 0;
    qsizetype firstRise = -1, lastRise = -1;
    for (qsizetype i = std::max<qsizetype>(from, 1); i < to; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (firstRise < 0)
                firstRise = i;
            lastRise = i;
            ++rising;
        }
    }
    if (rising < 2)
        return 0.0;
    return double(rising - 1) * kRate / double(lastRise - firstRise);
}

double rms(const QVector<qint16>& s, qsizetype from, qsizetype to)
{
    double sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

} // namespace

class TestSdlDisk : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int run = 0;

    // A fresh output file for each player.
    QString nextOutput()
    {
        const QString path = dir.filePath(QStringLiteral("out%1.raw").arg(++run));
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(qgetenv("SDL_AUDIODRIVER"), QByteArray("disk"));
        QVERIFY(dir.isValid());
    }

    void synchronousToneReachesTheDevice()
    {
        const QString out = nextOutput();
        {
            SdlWavePlayer player;
            // Mono 16 kHz like the pronunciations; the device is stereo 44.1 kHz.
            QVERIFY(player.playSound(swtest::tone(440, 0.3, 16000, 0.5), SND_MEMORY | SND_NODEFAULT));
        } // closing the device flushes the file

        const QVector<qint16> s = readLeft(out);
        QVERIFY(!s.isEmpty());
        const Span span = loudSpan(s);
        QVERIFY2(span.first >= 0, "only silence reached the device");
        QVERIFY2(std::abs(span.seconds() - 0.3) < 0.02, qPrintable(QString::number(span.seconds())));
        const double hz = frequency(s, span.first, span.last);
        QVERIFY2(std::abs(hz - 440) < 440 * 0.03, qPrintable(QString::number(hz)));
        // Amplitude 0.5 of full scale: a sine's RMS is that over sqrt(2).
        const double level = rms(s, span.first, span.last);
        QVERIFY2(std::abs(level - 0.5 * 32767 / std::sqrt(2.0)) < 1500, qPrintable(QString::number(level)));
    }

    void secondSoundCutsTheFirst()
    {
        const QString out = nextOutput();
        {
            SdlWavePlayer player;
            QVERIFY(player.playSound(swtest::tone(440, 3.0, 22050), SND_ASYNC | SND_MEMORY));
            SDL_Delay(200);
            QVERIFY(player.playSound(swtest::tone(880, 0.3, 22050), SND_MEMORY));
            // What follows the second sound must be silence, not the first.
            SDL_Delay(300);
        }

        const QVector<qint16> s = readLeft(out);
        const Span span = loudSpan(s);
        QVERIFY(span.first >= 0);
        // The first tone was three seconds long; it must not have gone on.
        QVERIFY2(span.seconds() > 0.35 && span.seconds() < 1.5, qPrintable(QString::number(span.seconds())));
        const qsizetype tenth = kRate / 10;
        const double head = frequency(s, span.first, span.first + tenth);
        const double tail = frequency(s, span.last - 2 * tenth, span.last);
        QVERIFY2(std::abs(head - 440) < 440 * 0.03, qPrintable(QString::number(head)));
        QVERIFY2(std::abs(tail - 880) < 880 * 0.03, qPrintable(QString::number(tail)));
    }

    // A sound played again from the player's cache reaches the device as it
    // did the first time, and the one in between is not mistaken for it.
    void replayedSoundsSoundAsTheFirstTime()
    {
        const QString out = nextOutput();
        {
            SdlWavePlayer player;
            const QByteArray a = swtest::tone(440, 0.25), b = swtest::tone(880, 0.25);
            // A pause between the sounds keeps them apart on the device also
            // on a busy machine, where the next one could follow at once.
            QVERIFY(player.playSound(a, SND_MEMORY));
            QThread::msleep(80);
            QVERIFY(player.playSound(b, SND_MEMORY));
            QThread::msleep(80);
            QVERIFY(player.playSound(QByteArray(a.constData(), a.size()), SND_MEMORY));
            QCOMPARE(player.decodeCount(), 2);
        }
        const QVector<qint16> s = readLeft(out);
        // Split into the loud stretches between pauses of over 10 ms.
        QList<Span> parts;
        qsizetype quiet = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (std::abs(int(s[i])) > kLoud) {
                if (parts.isEmpty() || quiet > kRate / 100)
                    parts.append(Span{i, i});
                parts.last().last = i;
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        QCOMPARE(parts.size(), 3);
        const double expected[3] = {440, 880, 440};
        for (int k = 0; k < 3; ++k) {
            QVERIFY2(std::abs(parts[k].seconds() - 0.25) < 0.02, qPrintable(QString::number(parts[k].seconds())));
            const double hz = frequency(s, parts[k].first, parts[k].last);
            QVERIFY2(std::abs(hz - expected[k]) < expected[k] * 0.03, qPrintable(QString::number(hz)));
        }
    }

    // A synchronous sound returns only once the device has taken a buffer of
    // silence after it, so the next one starts after a pause, also when the
    // first ends exactly at a buffer's end. The device here takes a buffer
    // every 25 ms, longer than the player waits on its own after a sound.
    void synchronousSoundsHaveSilenceBetween()
    {
        const QString out = nextOutput();
        qputenv("SDL_DISKAUDIODELAY", "25");
        constexpr int kFrames = 2 * SdlWavePlayer::kBufferFrames;
        {
            SdlWavePlayer player;
            const QByteArray a = swtest::tone(440, double(kFrames) / kRate, kRate);
            const QByteArray b = swtest::tone(660, double(kFrames) / kRate, kRate);
            QVERIFY(player.playSound(a, SND_MEMORY));
            QVERIFY(player.playSound(b, SND_MEMORY));
        }
        qunsetenv("SDL_DISKAUDIODELAY");
        const QVector<qint16> s = readLeft(out);
        // The longest quiet stretch between loud samples.
        qsizetype previous = -1, gap = 0, loud = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (std::abs(int(s[i])) <= kLoud)
                continue;
            if (previous >= 0)
                gap = std::max(gap, i - previous - 1);
            previous = i;
            ++loud;
        }
        QVERIFY2(loud > kFrames, "both sounds reached the device");
        QVERIFY2(gap >= SdlWavePlayer::kBufferFrames, qPrintable(QString::number(gap)));
    }

    void stuckDeviceDoesNotBlockASynchronousCall()
    {
        // A device that takes one buffer every three seconds: the tone would
        // need over half a minute to drain through it.
        nextOutput();
        qputenv("SDL_DISKAUDIODELAY", "3000");
        QElapsedTimer t;
        {
            SdlWavePlayer player;
            QVERIFY(player.playSound(swtest::tone(440, 0.05), SND_ASYNC | SND_MEMORY));
            t.start();
            player.playSound(swtest::tone(440, 0.3), SND_MEMORY);
            QVERIFY2(t.elapsed() < 15000, qPrintable(QString::number(t.elapsed())));
            QVERIFY(!player.isPlaying());
        }
        qunsetenv("SDL_DISKAUDIODELAY");
    }
};

QTEST_APPLESS_MAIN(TestSdlDisk)
#include "tst_sdldisk.moc"
