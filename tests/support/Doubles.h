#pragma once
// Test doubles of the platform effects: clocks the test moves, scripted
// message boxes and save dialogs, a sound that records what it was asked to
// play, settings in memory and resources from a map.
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/Platform.h"
#include "platform/PracticeMenu.h"
#include "platform/ResourceStore.h"
#include "sound/Sound.h"
#include "platform/SettingsStore.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace sw::test {

class FakePlatform final : public Platform {
public:
    QDateTime clock = QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0));  // the wall clock
    qint64 monotonic = 0;                                               // ms, only runs forward
    QSize screen = QSize(1280, 1024);  // device pixels
    double scale = 1.0;                // device pixels per window pixel
    QList<QRect> areas;                // empty: the one screen
    QList<QRect> available;            // empty: the areas, no panels
    double dpi = 96.0;
    int sleptMs = 0;
    int beeps = 0;
    int eventRuns = 0;
    QString dir;
    // Runs inside processEvents(), standing in for events that arrive then.
    std::function<void()> onProcessEvents;

    // Time passes: both clocks move.
    void advance(qint64 ms)
    {
        clock = clock.addMSecs(ms);
        monotonic += ms;
    }
    // The date is set forward or back: only the wall clock moves.
    void setWallClockBy(qint64 ms) { clock = clock.addMSecs(ms); }

    QDateTime now() const override { return clock; }
    qint64 monotonicMs() const override { return monotonic; }
    void sleepMs(int ms) override
    {
        sleptMs += ms;
        advance(ms);
    }
    void processEvents() override
    {
        ++eventRuns;
        if (onProcessEvents)
            onProcessEvents();
    }
    // Calls posted to the event loop wait here until the test runs them.
    QList<std::pair<QPointer<QObject>, std::function<void()>>> posted;
    void post(QObject* context, std::function<void()> f) override { posted.append({context, std::move(f)}); }
    // Runs the posted calls, and those they post, as the event loop would.
    void runPosted()
    {
        while (!posted.isEmpty()) {
            auto [context, f] = posted.takeFirst();
            if (context)
                f();
        }
    }
    void beep() override { ++beeps; }
    QSize screenSize() const override { return screen / scale; }
    double screenScale() const override { return scale; }
    QSize screenDevicePixels() const override { return screen; }
    QList<QRect> screenAreas() const override
    {
        return areas.isEmpty() ? QList<QRect>{QRect(QPoint(0, 0), screenSize())} : areas;
    }
    QList<QRect> availableAreas() const override { return available.isEmpty() ? screenAreas() : available; }
    double logicalDpiX() const override { return dpi; }
    double logicalDpiY() const override { return dpi; }
    QString settingsDir() const override { return dir; }
};

struct ShownBox {
    QString text;
    QString title;
    MsgIcon icon;
    MsgButtons buttons;
    MsgResult defaultButton;
};

// Answers boxes from a queue (or with a callback); with neither, takes the
// default button. Every box shown is recorded.
class ScriptedDialogs final : public Dialogs {
public:
    QList<ShownBox> shown;
    QList<MsgResult> answers;
    std::function<MsgResult(const ShownBox&)> answer;

    MsgResult MsgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                     MsgResult defaultButton) override
    {
        shown.append({text, title, icon, buttons, defaultButton});
        if (answer)
            return answer(shown.last());
        if (!answers.isEmpty())
            return answers.takeFirst();
        return defaultButton;
    }
    QStringList titles() const
    {
        QStringList t;
        for (const auto& b : shown)
            t << b.title;
        return t;
    }
};

// Records every call as "play TYPE/NAME flags", "stop" or "wait N".
class RecordingSound final : public Sound {
public:
    QStringList calls;
    void PlayResSound(const QString& type, const QString& name, int flags) override
    {
        calls << QStringLiteral("play %1/%2 %3").arg(type, name).arg(flags);
    }
    void StopSound() override { calls << QStringLiteral("stop"); }
    void Wait(float s) override { calls << QStringLiteral("wait %1").arg(double(s)); }
    // Only the names played, in order ("WAV-TEXT/Romaji").
    QStringList played() const
    {
        QStringList p;
        for (const QString& c : calls)
            if (c.startsWith(QLatin1String("play ")))
                p << c.mid(5).section(u' ', 0, 0);
        return p;
    }
};

class MemorySettings final : public SettingsStore {
public:
    QHash<QString, QString> values;  // "section/key"
    QStringList reads, writes;        // "section/key", in the order asked
    int flushes = 0;
    QString GetSetting(const QString& section, const QString& key, const QString& def) override
    {
        reads << section + u'/' + key;
        return values.value(section + u'/' + key, def);
    }
    void SaveSetting(const QString& section, const QString& key, const QString& text) override
    {
        writes << section + u'/' + key;
        values.insert(section + u'/' + key, text);
    }
    void flush() override { ++flushes; }
};

// Answers the save dialog from a queue ("" cancels once it is empty) and
// records the names it was offered.
class ScriptedFiles final : public FileChooser {
public:
    QStringList answers;
    QStringList suggested;
    QString documents;
    QString home;
    QString saveFileName(QWidget*, const QString&, const QString& s, const QString&) override
    {
        suggested.append(s);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString documentsFolder() const override { return documents; }
    QString homeFolder() const override { return home; }
};

// Keeps the runs of the program it was asked to start.
class StartedPrograms final : public ProgramStarter {
public:
    QList<QStringList> started;
    bool start(const QStringList& args) override
    {
        started << args;
        return true;
    }
};

class MapResources final : public ResourceStore {
public:
    QHash<QString, QByteArray> items;  // "TYPE/NAME" upper case
    QByteArray load(const QString& type, const QString& name) const override
    {
        return items.value(type.toUpper() + u'/' + name.toUpper());
    }
};

} // namespace sw::test
