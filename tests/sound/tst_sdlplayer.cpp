// SdlWavePlayer on SDL's dummy audio driver, which takes samples in real time
// without a sound card.
#include "WaveFixture.h"
#include "sound/SdlWavePlayer.h"
#include "sound/Sound.h"

#include <QElapsedTimer>
#include <QtTest>

#include <SDL.h>
#include <csignal>

using namespace sw;

class TestSdlPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(qgetenv("SDL_AUDIODRIVER"), QByteArray("dummy"));
    }

    void synchronousReturnsWhenTheSoundHasEnded()
    {
        SdlWavePlayer player;
        QElapsedTimer t;
        t.start();
        QVERIFY(player.playSound(swtest::tone(440, 0.4), SND_MEMORY | SND_NODEFAULT));
        // Only a lower bound: the sound must have been given its time.
        QVERIFY2(t.elapsed() >= 400 - 30, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!player.isPlaying());
    }

    void asynchronousReturnsWhilePlaying()
    {
        SdlWavePlayer player;
        QElapsedTimer t;
        t.start();
        QVERIFY(player.playSound(swtest::tone(440, 3.0), SND_ASYNC | SND_MEMORY | SND_NODEFAULT));
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
        QVERIFY(player.isPlaying());
        // The sound goes on after the call: the player keeps its bytes.
        SDL_Delay(200);
        QVERIFY(player.isPlaying());
    }

    void newRequestCutsThePlayingSound_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("played");
        QTest::newRow("sync sound") << swtest::tone(660, 0.1) << 0x6 << true;
        QTest::newRow("purge") << QByteArray() << int(SND_PURGE) << false;
        QTest::newRow("empty async") << QByteArray() << int(SND_ASYNC) << false;
        QTest::newRow("not a wave") << QByteArray("no sound here") << 0x7 << false;
    }
    void newRequestCutsThePlayingSound()
    {
        QFETCH(QByteArray, second);
        QFETCH(int, flags);
        QFETCH(bool, played);
        SdlWavePlayer player;
        QVERIFY(player.playSound(swtest::tone(440, 3.0), SND_ASYNC | SND_MEMORY));
        QVERIFY(player.isPlaying());
        QCOMPARE(player.playSound(second, flags), played);
        QVERIFY(!player.isPlaying());
        // And the player is still usable.
        QVERIFY(player.playSound(swtest::tone(440, 3.0), SND_ASYNC | SND_MEMORY));
        QVERIFY(player.isPlaying());
    }

    void asyncRequestReplacesThePlayingSound()
    {
        SdlWavePlayer player;
        QVERIFY(player.playSound(swtest::tone(440, 3.0), SND_ASYNC | SND_MEMORY));
        QVERIFY(player.playSound(swtest::tone(660, 0.15), SND_ASYNC | SND_MEMORY));
        QVERIFY(player.isPlaying());
        // The short one has ended by now; had the long one gone on, the
        // single channel would still be busy.
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 2000);
    }

    void invalidDataReturnsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = swtest::tone(440, 2.0);
        QByteArray badFormat = good;
        badFormat[20] = 0x55; // compressed format tag
        QByteArray badChannels = good;
        badChannels[22] = 0; // no channels
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a sound at all, just some text");
        QTest::newRow("riff header only") << good.left(12);
        QTest::newRow("cut in the format chunk") << good.left(30);
        QTest::newRow("no samples") << swtest::wave16({}, 16000, 1);
        QTest::newRow("unknown format tag") << badFormat;
        QTest::newRow("no channels") << badChannels;
        // A mixer library would play this one; the platform player takes WAVE only.
        QByteArray voc("Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11", 26);
        voc.append("\x01\x42\x1f\x00\x83\x00", 6); // 8000 samples at 8 kHz
        for (int i = 0; i < 8000; ++i)
            voc.append(char(i % 32 < 16 ? 0x20 : 0xe0));
        voc.append('\0');
        QTest::newRow("voc image") << voc;
        QTest::newRow("not wave inside riff") << QByteArray("RIFF\x04\0\0\0AVI ", 12) + good.mid(12);
    }
    void invalidDataReturnsAtOnce()
    {
        QFETCH(QByteArray, data);
        SdlWavePlayer player;
        QElapsedTimer t;
        t.start();
        QVERIFY(!player.playSound(data, SND_MEMORY | SND_NODEFAULT));
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!player.isPlaying());
    }

    // Converted sounds are kept by their bytes: a copy of the same image is
    // not decoded again, an image of the same size with other samples is.
    void keepsConvertedSoundsByContent()
    {
        SdlWavePlayer player;
        const QByteArray a = swtest::tone(440, 0.3), b = swtest::tone(660, 0.3);
        QCOMPARE(a.size(), b.size());
        QVERIFY(player.playSound(a, SND_ASYNC | SND_MEMORY));
        QByteArray copyOfA(a.constData(), a.size()); // other storage, same bytes
        QVERIFY(player.playSound(copyOfA, SND_ASYNC | SND_MEMORY));
        QCOMPARE(player.decodeCount(), 1);
        QVERIFY(player.isPlaying());
        QVERIFY(player.playSound(b, SND_ASYNC | SND_MEMORY));
        QCOMPARE(player.decodeCount(), 2);
        QVERIFY(player.playSound(a, SND_ASYNC | SND_MEMORY));
        QCOMPARE(player.decodeCount(), 2);
        // A failed image is not kept as if it were a sound.
        const QByteArray noSamples = swtest::wave16({}, 16000, 1);
        QVERIFY(!player.playSound(noSamples, SND_MEMORY));
        QVERIFY(!player.playSound(noSamples, SND_MEMORY));
        QCOMPARE(player.decodeCount(), 4);
    }

    // The cache stays within its limit, the sound played longest ago goes
    // first, and a sound larger than the whole cache plays without entering it.
    void cacheIsBoundedLeastRecentFirst()
    {
        SdlWavePlayer player;
        // 4 s at 16 kHz mono is about 0.7 MB in the stereo 44.1 kHz device format.
        QList<QByteArray> sounds;
        for (int k = 0; k < 8; ++k)
            sounds << swtest::tone(300 + 50 * k, 4.0);
        for (const QByteArray& s : sounds) {
            QVERIFY(player.playSound(s, SND_ASYNC | SND_MEMORY));
            QVERIFY(player.cachedBytes() <= SdlWavePlayer::kCacheBytes);
            QVERIFY(player.playSound(sounds[0], SND_ASYNC | SND_MEMORY)); // keep the first one fresh
        }
        const int decoded = player.decodeCount();
        QCOMPARE(decoded, 8);
        QVERIFY(player.playSound(sounds[0], SND_ASYNC | SND_MEMORY));
        QCOMPARE(player.decodeCount(), decoded);     // used last: still there
        QVERIFY(player.playSound(sounds[1], SND_ASYNC | SND_MEMORY));
        QCOMPARE(player.decodeCount(), decoded + 1); // longest unused: gone

        const qsizetype before = player.cachedBytes();
        const QByteArray huge = swtest::tone(440, 30.0); // about 5.3 MB converted
        QVERIFY(player.playSound(huge, SND_ASYNC | SND_MEMORY));
        QVERIFY(player.isPlaying());
        QCOMPARE(player.cachedBytes(), before);
        QVERIFY(player.playSound(huge, SND_ASYNC | SND_MEMORY));
        QCOMPARE(player.decodeCount(), decoded + 3);
        QVERIFY(player.playSound(sounds[1], SND_ASYNC | SND_MEMORY));
        QCOMPARE(player.decodeCount(), decoded + 3);
    }

    void leavesSignalsAndVideoAlone()
    {
        struct sigaction before {}, after {};
        sigaction(SIGINT, nullptr, &before);
        {
            SdlWavePlayer player;
            QVERIFY(player.playSound(swtest::tone(440, 0.05), SND_MEMORY));
            sigaction(SIGINT, nullptr, &after);
            QCOMPARE(SDL_WasInit(SDL_INIT_VIDEO), Uint32(0));
            QVERIFY(SDL_WasInit(SDL_INIT_AUDIO) != 0);
        }
        QCOMPARE((void*)after.sa_handler, (void*)before.sa_handler);
        // The destructor shuts audio down again.
        QCOMPARE(SDL_WasInit(SDL_INIT_AUDIO), Uint32(0));
    }
};

QTEST_APPLESS_MAIN(TestSdlPlayer)
#include "tst_sdlplayer.moc"
