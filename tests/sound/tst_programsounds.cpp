// The program's own recordings, played by name through ResSound and the SDL
// player on the disk driver: what reaches the device is the recording asked for.
#include "platform/Platform.h"
#include "platform/ResourceStore.h"
#include "sound/ResSound.h"
#include "sound/SdlWavePlayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace sw;

namespace {

// Plays embedded recordings through the real playback path and compares how long their loud part
// lasts at the device with how long it lasts in the resource. play() gives SDL's disk driver a new
// output file, plays synchronously and reads the file back once the player is gone. Both sides
// then go through loudSeconds() with this one threshold, so the change of rate and channels on the
// way does not matter. SDL_AUDIODRIVER must be "disk" before the program starts.
constexpr int kLoud = 600;

// Seconds between the first and the last loud sample of 16-bit samples.
double loudSeconds(const qint16* s, qsizetype n, int stride, int rate)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < n; ++i)
        if (std::abs(int(s[i * stride])) > kLoud) {
            if (first < 0)
                first = i;
            last = i;
        }
    // Both ends count: loud samples 100 to 899 at 8000 Hz give 800 / 8000 = 0.1 s, quiet stretches
    // between them included.
    return first < 0 ? 0.0 : double(last - first + 1) / rate;
}

// Of a canonical mono 16-bit WAVE resource.
double resourceLoudSeconds(const QByteArray& wav)
{
    const int rate = *reinterpret_cast<const qint32*>(wav.constData() + 24);
    const auto* s = reinterpret_cast<const qint16*>(wav.constData() + 44);
    return loudSeconds(s, (wav.size() - 44) / 2, 1, rate);
}

} // namespace

class TestProgramSounds : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int run = 0;

    // Plays one resource synchronously into a fresh file; returns the left channel.
    QByteArray play(const QString& type, const QString& name)
    {
        const QString path = dir.filePath(QStringLiteral("out%1.raw").arg(++run));
        // Set before the player exists, because SDL reads the variable when it opens the device.
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(path));
        {
            // The inner block destroys the player before the file is read, which closes the device
            // and flushes its output.
            SdlWavePlayer player;
            ResSound sound(EmbeddedResources::instance(), player, [](int) {});
            sound.PlayResSound(type, name, SND_SYNC);
        }
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    double deviceLoudSeconds(const QByteArray& raw)
    {
        // A device frame is two 16-bit samples, hence size / 4 frames and a stride of 2 to stay on
        // the left channel.
        return loudSeconds(reinterpret_cast<const qint16*>(raw.constData()), raw.size() / 4, 2,
                           SdlWavePlayer::kFrequency);
    }

private slots:
    void initTestCase() { QCOMPARE(qgetenv("SDL_AUDIODRIVER"), QByteArray("disk")); }

    void recordingReachesTheDevice_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("pronunciation") << "WAV-TAB1" << "(t)chi";
        QTest::newRow("word") << "WAV-TEXT" << "Konnichiwa";
        QTest::newRow("Tabelle 2") << "WAV-TAB2" << "kwa";
    }
    void recordingReachesTheDevice()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        const double expected = resourceLoudSeconds(EmbeddedResources::instance().load(type, name));
        // Must exceed the tolerance below: with 0.02 s expected, pure silence would differ by only
        // 0.02 and pass.
        QVERIFY(expected > 0.05);
        const double got = deviceLoudSeconds(play(type, name));
        QVERIFY2(std::abs(got - expected) < 0.03, qPrintable(QStringLiteral("%1 s, recording %2 s").arg(got).arg(expected)));
    }

    void theTwoWyaDiffer()
    {
        const QByteArray t1 = play("WAV-TAB1", "wya");
        const QByteArray t2 = play("WAV-TAB2", "wya");
        // Checked first, since two silent outputs of different length would also be unequal.
        QVERIFY(deviceLoudSeconds(t1) > 0.05 && deviceLoudSeconds(t2) > 0.05);
        QVERIFY(t1 != t2);
    }

    void missingNamePlaysSilence()
    {
        QCOMPARE(deviceLoudSeconds(play("WAV-TAB1", "xyz")), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestProgramSounds)
#include "tst_programsounds.moc"
