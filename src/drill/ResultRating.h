#pragma once
#include <QLocale>
#include <QString>

namespace sw {

// One band of the rating table: its text and its sound of type "WAV-SND".
struct Rating {
    QString text;
    QString sound;
};

// P: the percentage of questions answered without error.
double PercentCorrect(int questions, int errors);
// R: P rounded to a whole number, halves to even.
int RoundedPercent(double P);
// The band holding R (0 to 100).
Rating RatingFor(int R);

// P as "##0.0": one decimal, halves away from zero, the locale's separator.
QString FormatPercent(double P, const QLocale& locale);
// A time span as "HH:NN:SS": fractions of a second cut, whole days dropped.
QString FormatSpan(qint64 ms);
// seconds / questions as "0.00", halves away from zero.
QString FormatAverage(qint64 seconds, int questions, const QLocale& locale);

// The nine lines of the result box, joined by CR LF.
QString ResultText(const QString& ratingText, int errors, double P, qint64 spanMs, qint64 seconds, int questions,
                   const QLocale& locale);

} // namespace sw
