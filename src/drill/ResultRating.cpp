// The end of a drill: its rating, the result box and the offer to go on.
#include "ResultRating.h"

#include "Drill.h"
#include "controls/Palette.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "sound/Sound.h"
#include "drill/DrillChart.h"

#include <QStringList>

#include <cmath>

namespace sw {

double PercentCorrect(int questions, int errors)
{
    return (questions - errors) * 100.0 / questions;
}

int RoundedPercent(double P)
{
    // The default rounding mode: to nearest, ties to even.
    return static_cast<int>(std::nearbyint(P));
}

Rating RatingFor(int R)
{
    if (R <= 24)
        return {QStringLiteral("Aller Anfang ist schwer ..."), QStringLiteral("DoinkS")};
    if (R <= 49)
        return {QStringLiteral("Nur nicht aufgeben!"), QStringLiteral("Vega")};
    if (R <= 74)
        return {QStringLiteral("Fleißig weiter lernen ..."), QStringLiteral("Notification")};
    if (R <= 79)
        return {QStringLiteral("Ok. Könnte besser sein ..."), QStringLiteral("Pollux")};
    if (R <= 89)
        return {QStringLiteral("Hey!  Das war gut!"), QStringLiteral("TempleBell")};
    if (R <= 99)
        return {QStringLiteral("Wow!  Das ist sehr gut!"), QStringLiteral("Whisper")};
    return {QStringLiteral("Perfekt!  Besser geht's nicht!"), QStringLiteral("Air")};
}

namespace {

QString withDecimals(qint64 scaled, int decimals, const QLocale& locale)
{
    qint64 unit = 1;
    for (int d = 0; d < decimals; ++d)
        unit *= 10;
    // One sign in front of the number, not one for each of its parts.
    const QString sign = scaled < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = scaled < 0 ? -scaled : scaled;
    return sign + QString::number(magnitude / unit) + locale.decimalPoint() +
           QStringLiteral("%1").arg(magnitude % unit, decimals, 10, QLatin1Char('0'));
}

} // namespace

QString FormatPercent(double P, const QLocale& locale)
{
    // The halves a drill can produce (12.25, 0.75 ...) are exact doubles.
    return withDecimals(std::llround(P * 10), 1, locale);
}

QString FormatSpan(qint64 ms)
{
    const qint64 s = ms > 0 ? ms / 1000 : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString FormatAverage(qint64 seconds, int questions, const QLocale& locale)
{
    // Whole numbers, so the halves round exactly (away from zero).
    const qint64 magnitude = (200 * (seconds < 0 ? -seconds : seconds) + questions) / (2 * qint64(questions));
    return withDecimals(seconds < 0 ? -magnitude : magnitude, 2, locale);
}

QString ResultText(const QString& ratingText, int errors, double P, qint64 spanMs, qint64 seconds, int questions,
                   const QLocale& locale)
{
    return QStringList{
        QStringLiteral("    >>>    ") + ratingText + QStringLiteral("    <<<    "),
        QStringLiteral(" "),
        QStringLiteral("    Sie haben  ") + QString::number(errors) + QStringLiteral(" Fehler  und damit  ") +
            FormatPercent(P, locale) + QStringLiteral("%  richtig.    "),
        QString(),
        QStringLiteral("    Ihre benötigte Zeit:  ") + FormatSpan(spanMs) + QStringLiteral("  -  Das sind im    "),
        QStringLiteral("    Durchschnitt  ") + FormatAverage(seconds, questions, locale) +
            QStringLiteral(" Sekunden  pro Antwort.    "),
        QString(),
        QStringLiteral("    Möchten Sie erneut starten?    "),
        QStringLiteral(" "),
    }.join(QStringLiteral("\r\n"));
}

void Drill::EndOfDrill()
{
    const QDateTime EndTime = platform_.now();
    const qint64 endMs = platform_.monotonicMs();
    // Lets the pronunciation of the last answer be heard.
    if (!session.questionsSpoken())
        sound_.Wait(0.5f);
    chart_.SetChar(QString());
    t_.ckStart->setValue(0);  // the stop branch
    state_ = DrillState::Rating;

    const int n = session.questions();
    const int ErrCount = session.ErrCount;
    const double P = PercentCorrect(n, ErrCount);
    if (ErrCount == 0) {
        t_.lErrL->setForeColor(colours::kGreen);
        t_.lErr->setForeColor(colours::kGreen);
    }
    // Cuts the stop sound of the stop branch.
    sound_.StopSound();
    const Rating rating = RatingFor(RoundedPercent(P));
    if (chart_.speechOn())
        sound_.PlayResSound(QStringLiteral("WAV-SND"), rating.sound, SND_ASYNC);

    // Durations from the monotonic clock: the date set forward or back
    // during the drill changes only the dates of the record.
    const qint64 spanMs = endMs - session.startMs;
    DrillOutcome outcome;
    outcome.ended = EndTime;
    outcome.errors = ErrCount;
    outcome.percent = P;
    outcome.spanMs = spanMs;
    outcome.rating = rating.text;
    recorder_->drillEnded(outcome);
    // The interface is German: its figures too, whatever the system's locale.
    const QString text = ResultText(rating.text, ErrCount, P, platform_.monotonicMs() - session.startMs,
                                    spanMs / 1000, n, QLocale(QLocale::German));
    const bool again =
        dialogs_.MsgBox(text, QStringLiteral(" ERGEBNIS:"), MsgIcon::None, MsgButtons::YesNo, MsgResult::Yes) ==
        MsgResult::Yes;
    state_ = DrillState::Idle;
    if (again)
        startAgain();
}

void Drill::startAgain()
{
    // The next drill starts once the click that ended this one has
    // returned, not inside it; its instruction goes at once, as the end
    // of that click would have hidden it.
    platform_.post(this, [this] {
        t_.ckStart->setValue(1);  // the start branch
        chart_.hideHint();
    });
}

} // namespace sw
