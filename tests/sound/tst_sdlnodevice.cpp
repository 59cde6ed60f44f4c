// SdlWavePlayer where SDL finds no audio device: silent, and never blocks.
#include "WaveFixture.h"
#include "sound/SdlWavePlayer.h"
#include "sound/Sound.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QtTest>

#include <unistd.h>

using namespace sw;

class TestSdlNoDevice : public QObject {
    Q_OBJECT

    QTemporaryFile emptyAlsaConfig;

private slots:
    void initTestCase() { QVERIFY(emptyAlsaConfig.open()); }

    void playsNothingSaysNothingAndReturns_data()
    {
        QTest::addColumn<QByteArray>("driver");
        QTest::addColumn<QByteArray>("alsaConfig");
        QTest::newRow("unknown driver") << QByteArray("nonexistent") << QByteArray();
        // ALSA without any configured device, as on a machine without a
        // sound card; libasound reports that on stderr unless told not to.
        QTest::newRow("alsa without a device")
            << QByteArray("alsa") << QFile::encodeName(emptyAlsaConfig.fileName());
    }
    void playsNothingSaysNothingAndReturns()
    {
        QFETCH(QByteArray, driver);
        QFETCH(QByteArray, alsaConfig);
        qputenv("SDL_AUDIODRIVER", driver);
        if (!alsaConfig.isEmpty())
            qputenv("ALSA_CONFIG_PATH", alsaConfig);
        QTemporaryFile err;
        QVERIFY(err.open());

        // Everything SDL might write to the terminal goes to the file.
        fflush(stderr);
        fflush(stdout);
        const int savedErr = dup(2), savedOut = dup(1);
        dup2(err.handle(), 2);
        dup2(err.handle(), 1);
        bool sync = true, async = true, again = true;
        QElapsedTimer t;
        t.start();
        {
            SdlWavePlayer player;
            sync = player.playSound(swtest::tone(440, 3.0), SND_MEMORY | SND_NODEFAULT);
            async = player.playSound(swtest::tone(440, 3.0), SND_ASYNC | SND_MEMORY | SND_NODEFAULT);
            again = player.playSound(swtest::tone(440, 3.0), SND_MEMORY | SND_NODEFAULT);
            player.playSound({}, SND_PURGE);
        }
        const qint64 elapsed = t.elapsed();
        fflush(stderr);
        fflush(stdout);
        dup2(savedErr, 2);
        dup2(savedOut, 1);
        close(savedErr);
        close(savedOut);

        QVERIFY(!sync);
        QVERIFY(!async);
        QVERIFY(!again);
        // Far below the three seconds a played sound would take.
        QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
        err.seek(0);
        QCOMPARE(err.readAll(), QByteArray());
    }
};

QTEST_APPLESS_MAIN(TestSdlNoDevice)
#include "tst_sdlnodevice.moc"
