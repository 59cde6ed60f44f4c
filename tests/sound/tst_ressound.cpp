// ResSound against a fake resource store and a player that records requests.
#include "WaveFixture.h"
#include "platform/ResourceStore.h"
#include "sound/ResSound.h"
#include "sound/WavePlayer.h"

#include <QMap>
#include <QtTest>

#include <climits>
#include <cmath>

using namespace sw;

namespace {

// Stores names in upper case and matches without regard to case, like the
// embedded resources do.
class FakeStore final : public ResourceStore {
public:
    void put(const QString& type, const QString& name, const QByteArray& bytes)
    {
        // Replaces what is already stored under the key, which loadsTheResourceOnEveryCall()
        // relies on.
        items[key(type, name)] = bytes;
    }
    QByteArray load(const QString& type, const QString& name) const override
    {
        // Counts misses as well as hits.
        ++loads;
        // An unknown key gives an empty array and adds no entry, so a missing resource reaches
        // ResSound as empty bytes.
        return items.value(key(type, name));
    }
    QMap<QString, QByteArray> items;
    mutable int loads = 0;

private:
    static QString key(const QString& type, const QString& name)
    {
        // The line break keeps the two parts apart: without it "AB" + "C" and "A" + "BC" would
        // share a key.
        return type.toUpper() + u'\n' + name.toUpper();
    }
};

struct Request {
    QByteArray sound;
    int flags;
};

class RecordingPlayer final : public WavePlayer {
public:
    bool playSound(const QByteArray& sound, int flags) override
    {
        // Recorded before the result is decided, so the empty requests of StopSound() show up too.
        requests.push_back({sound, flags});
        return !sound.isEmpty();
    }
    QVector<Request> requests;
};

} // namespace

class TestResSound : public QObject {
    Q_OBJECT

    FakeStore store;
    RecordingPlayer player;
    QVector<int> sleeps;
    // Declared after store, player and sleeps because it is built from them and must be destroyed
    // before them. The callback only notes the milliseconds, so the Wait() rows finish at once,
    // even the one asking for INT_MAX.
    ResSound sound{store, player, [this](int ms) { sleeps.push_back(ms); }};

private slots:
    // QtTest calls this before every test function and every data row. The members live for the
    // whole run, so whatever a row stored or recorded has to be cleared here. Each resource gets
    // its own pitch, so its bytes tell which one was played.
    void init()
    {
        store.items.clear();
        store.loads = 0;
        player.requests.clear();
        sleeps.clear();
        store.put("WAV-SND", "DOINKS", swtest::tone(440, 0.05));
        store.put("WAV-SND", "TEMPLEBELL", swtest::tone(660, 0.05));
        store.put("WAV-TAB1", "(T)CHI", swtest::tone(880, 0.05));
        store.put("WAV-TAB1", "WYA", swtest::tone(300, 0.05));
        store.put("WAV-TAB2", "WYA", swtest::tone(500, 0.05));
    }

    void playsTheNamedResourceWithItsFlags_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("playerFlags");
        // The player must see the caller's flags with 0x6 added: 1 | 0x6 = 0x7 here, 0 | 0x6 = 0x6
        // for the synchronous rows.
        QTest::newRow("DoinkS async") << "WAV-SND" << "DoinkS" << 1 << "WAV-SND" << "DOINKS" << 0x7;
        QTest::newRow("TempleBell sync") << "WAV-SND" << "TempleBell" << 0 << "WAV-SND" << "TEMPLEBELL" << 0x6;
        QTest::newRow("(t)chi async") << "WAV-TAB1" << "(t)chi" << 1 << "WAV-TAB1" << "(T)CHI" << 0x7;
        QTest::newRow("wya table 1") << "WAV-TAB1" << "wya" << 1 << "WAV-TAB1" << "WYA" << 0x7;
        QTest::newRow("wya table 2") << "WAV-TAB2" << "wya" << 1 << "WAV-TAB2" << "WYA" << 0x7;
        QTest::newRow("type in lower case") << "wav-snd" << "doinks" << 0 << "WAV-SND" << "DOINKS" << 0x6;
    }
    void playsTheNamedResourceWithItsFlags()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(int, flags);
        QFETCH(QString, storedType);
        QFETCH(QString, storedName);
        QFETCH(int, playerFlags);

        sound.PlayResSound(type, name, flags);

        QCOMPARE(player.requests.size(), 1);
        // Reads the map directly with the upper-case key from the row, so the expected bytes do
        // not depend on the lookup and loads stays unchanged.
        QCOMPARE(player.requests[0].sound, store.items.value(storedType + u'\n' + storedName));
        QCOMPARE(player.requests[0].flags, playerFlags);
    }

    void missingResourcePlaysNothing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown name") << "WAV-SND" << "Nope";
        QTest::newRow("unknown type") << "WAV-NONE" << "DoinkS";
        // "(T)CHI" is stored under WAV-TAB1 only, so a search that ignored the type would be
        // caught here.
        QTest::newRow("name of the other type") << "WAV-TAB2" << "(t)chi";
        QTest::newRow("empty") << "" << "";
    }
    void missingResourcePlaysNothing()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        sound.PlayResSound(type, name, 1);
        sound.PlayResSound(type, name, 0);
        // Not even an empty request may arrive, because the player treats one as an order to cut
        // the sound that is playing.
        QVERIFY(player.requests.isEmpty());
    }

    void loadsTheResourceOnEveryCall()
    {
        sound.PlayResSound("WAV-SND", "DoinkS", 1);
        const QByteArray replaced = swtest::tone(1000, 0.02);
        store.put("WAV-SND", "DOINKS", replaced);
        sound.PlayResSound("WAV-SND", "DoinkS", 1);
        sound.PlayResSound("WAV-SND", "DoinkS", 1);

        // The third call follows no change in the store and still has to load again.
        QCOMPARE(store.loads, 3);
        QCOMPARE(player.requests.size(), 3);
        QCOMPARE(player.requests[1].sound, replaced);
        QCOMPARE(player.requests[2].sound, replaced);
    }

    void stopSoundStopsThenPurges()
    {
        sound.StopSound();
        QCOMPARE(player.requests.size(), 2);
        QVERIFY(player.requests[0].sound.isEmpty());
        // The order matters: the empty asynchronous request comes first, the purge second.
        QCOMPARE(player.requests[0].flags, int(SND_ASYNC));
        QVERIFY(player.requests[1].sound.isEmpty());
        QCOMPARE(player.requests[1].flags, int(SND_PURGE));
    }

    void waitSleepsRoundedMilliseconds_data()
    {
        QTest::addColumn<float>("seconds");
        QTest::addColumn<int>("ms");
        QTest::newRow("half a second") << 0.5f << 500;
        QTest::newRow("zero") << 0.0f << 0;
        // 0.4994 s is 499.4 ms and becomes 499; 0.4996 s in the next row is 499.6 ms and becomes
        // 500.
        QTest::newRow("rounds down") << 0.4994f << 499;
        QTest::newRow("rounds up") << 0.4996f << 500;
        QTest::newRow("below half a ms") << 0.0004f << 0;
        QTest::newRow("two seconds") << 2.0f << 2000;
        // These would sleep for ever or overflow.
        QTest::newRow("negative") << -0.5f << 0;
        // NaN compares false with every number, so a plain "less than zero" check would let it
        // through.
        QTest::newRow("not a number") << std::nanf("") << 0;
        // 1e12 s is 1e15 ms, far beyond an int, so the wait is capped at INT_MAX.
        QTest::newRow("huge") << 1e12f << INT_MAX;
    }
    void waitSleepsRoundedMilliseconds()
    {
        QFETCH(float, seconds);
        QFETCH(int, ms);
        sound.Wait(seconds);
        // Exactly one entry is expected, so a wait of zero, negative or NaN seconds still calls
        // the sleeper once, with 0.
        QCOMPARE(sleeps, QVector<int>{ms});
        QVERIFY(player.requests.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestResSound)
#include "tst_ressound.moc"
