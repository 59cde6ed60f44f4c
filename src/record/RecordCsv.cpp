#include "RecordCsv.h"

#include "chart/KanaChart.h"

#include <QSaveFile>
#include <QStringList>

namespace sw {

namespace {

const QString kSep = QStringLiteral(";");
const QString kEol = QStringLiteral("\r\n");

bool WriteAll(const QString& path, const QString& text)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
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

QString ScriptName(int script) { return script == 1 ? QStringLiteral("Katakana") : QStringLiteral("Hiragana"); }

} // namespace

QString CellText(const KanaChart& chart, ChartScript script, int entry)
{
    if (entry < 1)  // no entry; a file may hold anything
        return QString();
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
                     QString::number(a.ms), ScriptName(r.script), QString::number(qint64(r.table) + 1),
                     r.romajiView ? QStringLiteral("1") : QStringLiteral("0")});
    }
    return WriteAll(path, out);
}

bool ExportSummaryCsv(const RecordStore& store, const KanaChart& chart, std::optional<ChartScript> script,
                      const QString& path)
{
    QString out = Line({QStringLiteral("Eintrag"), QStringLiteral("Hiragana"), QStringLiteral("Katakana"),
                        QStringLiteral("Romaji"), QStringLiteral("Fragen"), QStringLiteral("Falsch"),
                        QStringLiteral("Fehlerquote_Prozent"), QStringLiteral("Klicks"),
                        QStringLiteral("Median_ms")});
    for (const EntryStats& s : store.entryStats(script)) {
        out += Line({QString::number(s.entry), CellText(chart, ChartScript::Hiragana, s.entry),
                     CellText(chart, ChartScript::Katakana, s.entry), CellText(chart, ChartScript::Romaji, s.entry),
                     QString::number(s.questions), QString::number(s.wrong),
                     QString::number(100.0 * s.errorRate(), 'f', 1), QString::number(s.clicks),
                     QString::number(s.medianMs)});
    }
    return WriteAll(path, out);
}

} // namespace sw
