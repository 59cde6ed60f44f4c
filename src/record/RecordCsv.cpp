#include "RecordCsv.h"

#include "RecordPlace.h"
#include "chart/KanaChart.h"

#include <QLocale>
#include <QSaveFile>
#include <QStringList>

namespace sw {

namespace {

const QString kSep = QStringLiteral(";");
const QString kEol = QStringLiteral("\r\n");

bool WriteAll(const QString& path, const QString& text)
{
    // Root writes through no link and into no folder another user may change.
    const QString target = TrustedPlace(path, {}, false);
    if (target.isEmpty())
        return false;
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The byte-order mark tells spreadsheet programs the file is UTF-8;
    // without it they read the kana in the system's code page.
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QString Line(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& f : fields)
        quoted.append(CsvField(f));
    return quoted.join(kSep) + kEol;
}

// With ';' between the fields a German spreadsheet takes the comma for the
// decimal separator, and the interface is German anyway.
QString Decimal(double v)
{
    QLocale de(QLocale::German);
    de.setNumberOptions(QLocale::OmitGroupSeparator);
    return de.toString(v, 'f', 1);
}

QString ScriptName(int script) { return script == 1 ? QStringLiteral("Katakana") : QStringLiteral("Hiragana"); }

} // namespace

QString CellText(const KanaChart& chart, ChartScript script, int entry)
{
    switch (script) {
    case ChartScript::Hiragana: return chart.hira(entry - 1);
    case ChartScript::Katakana: return chart.kata(entry - 1);
    case ChartScript::Romaji: return chart.roma(entry - 1);
    }
    return QString();
}

QString CsvField(const QString& text)
{
    if (!text.contains(kSep) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString q = text;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool ExportAnswersCsv(const RecordStore& store, const KanaChart& chart, const QString& path)
{
    QString out = Line({QStringLiteral("Zeit"), QStringLiteral("Übung"), QStringLiteral("Frage"),
                        QStringLiteral("Gefragt"), QStringLiteral("Gefragt_Zeichen"), QStringLiteral("Geklickt"),
                        QStringLiteral("Geklickt_Zeichen"), QStringLiteral("Richtig"), QStringLiteral("ms"),
                        QStringLiteral("Schrift"), QStringLiteral("Tabelle"), QStringLiteral("Romaji")});
    for (const AnswerRecord& r : store.answers()) {
        const ChartScript cells = CellScript(r.script, r.romajiView);
        const Answer& a = r.answer;
        out += Line({a.at.toString(Qt::ISODateWithMs), QString::number(r.drill), QString::number(a.question),
                     QString::number(a.entry), CellText(chart, cells, a.entry), QString::number(a.clicked),
                     CellText(chart, cells, a.clicked), a.right ? QStringLiteral("1") : QStringLiteral("0"),
                     QString::number(a.ms), ScriptName(r.script), QString::number(r.table + 1),
                     r.romajiView ? QStringLiteral("1") : QStringLiteral("0")});
    }
    return WriteAll(path, out);
}

bool ExportSummaryCsv(const RecordStore& store, const KanaChart& chart, const DrillFilter& drills,
                      const QString& path)
{
    // No header is a spreadsheet's word for a truth value: a German one takes
    // "Falsch" for FALSE.
    QString out = Line({QStringLiteral("Eintrag"), QStringLiteral("Hiragana"), QStringLiteral("Katakana"),
                        QStringLiteral("Romaji"), QStringLiteral("Fragen"), QStringLiteral("Davon_falsch"),
                        QStringLiteral("Fehlerquote_Prozent"), QStringLiteral("Klicks"),
                        QStringLiteral("Median_ms")});
    for (const EntryStats& s : store.entryStats(drills)) {
        out += Line({QString::number(s.entry), chart.hira(s.entry - 1), chart.kata(s.entry - 1),
                     chart.roma(s.entry - 1), QString::number(s.questions), QString::number(s.wrong),
                     Decimal(100.0 * s.errorRate()), QString::number(s.clicks),
                     QString::number(s.medianMs)});
    }
    return WriteAll(path, out);
}

} // namespace sw
