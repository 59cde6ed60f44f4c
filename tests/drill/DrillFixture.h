#pragma once
// Plays drills through the real window: settings that skip or show the
// start hints, clicks on the right or a wrong cell, and the boxes shown.
#include "WindowFixture.h"

#include <QTest>

namespace sw::test {

struct DrillFixture : WindowFixture {
    TrainingControls& t() { return form().training; }

    // No window, no stored settings, no boxes shown or answered; the result
    // box says No.
    void reset()
    {
        window.reset();
        kind = {};
        settings.values.clear();
        dialogs.shown.clear();
        dialogs.answers.clear();
        answerResult(MsgResult::No);
        platform.onProcessEvents = nullptr;
        platform.posted.clear();
        platform.beeps = 0;
    }

    // Settings for a user who has seen the range hint, with the chart in the
    // Romaji view and n questions.
    void settle(int n = 10, bool romaji = true)
    {
        settings.values.insert(QStringLiteral("Silbenwerker/Info.Select"), QStringLiteral("1"));
        settings.values.insert(QStringLiteral("Silbenwerker/Set.Romaji"), romaji ? QStringLiteral("1") : QStringLiteral("0"));
        settings.values.insert(QStringLiteral("Silbenwerker/Set.NumOfQuest"), QString::number(n));
    }

    // Boxes take their default button, except the result box, which says
    // resultAnswer.
    void answerResult(MsgResult resultAnswer)
    {
        dialogs.answer = [resultAnswer](const ShownBox& b) {
            return b.title == QLatin1String(" ERGEBNIS:") ? resultAnswer : b.defaultButton;
        };
    }

    // A click, and what it left to the event loop.
    void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        platform.runPosted();
    }
    void pressStart() { click(t().ckStart); }
    int rightCell() { return drill().session.CurEntry + 1; }
    // An enabled cell of the drill's pool that is not the right one.
    int wrongCell()
    {
        for (int k : view().SelList)
            if (k != rightCell() && c().uc[k]->Enabled())
                return k;
        return 0;
    }
    void answerRight() { click(c().uc[rightCell()]); }
    void answerWrong() { click(c().uc[wrongCell()]); }

    QList<ShownBox> boxes(const QString& title) const
    {
        QList<ShownBox> r;
        for (const ShownBox& b : dialogs.shown)
            if (b.title == title)
                r << b;
        return r;
    }
};

} // namespace sw::test
