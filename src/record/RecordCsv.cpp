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
// Rows between two reports of an export's progress.
constexpr qint64 kProgressRows = 1000;

// The file written through a QSaveFile: renamed into place at the end, so
// a failed or cancelled export leaves no half file.
class CsvFile {
public:
    explicit CsvFile(const QString& path)
        // Root writes through no link and into no folder another user may change.
        : file_(TrustedPlace(path, {}, false))
    {
        ok_ = !file_.fileName().isEmpty() && file_.open(QIODevice::WriteOnly);
        // The byte-order mark tells spreadsheet programs the file is UTF-8;
        // without it they read the kana in the system's code page.
        buffer_ = QByteArrayLiteral("\xEF\xBB\xBF");
    }
    ~CsvFile()
    {
        if (file_.isOpen())
            file_.cancelWriting();
    }

    void append(const QString& text)
    {
        buffer_ += text.toUtf8();
        if (buffer_.size() >= kChunk)
            flush();
    }
    bool commit()
    {
        flush();
        return ok_ && file_.commit();
    }
    void cancel() { file_.cancelWriting(); }

private:
    static constexpr qsizetype kChunk = 1 << 16;
    void flush()
    {
        if (ok_ && file_.write(buffer_) != buffer_.size())
            ok_ = false;
        buffer_.clear();
    }

    QSaveFile file_;
    QByteArray buffer_;
    bool ok_ = false;
};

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

bool ExportAnswersCsv(const RecordStore& store, const KanaChart& chart, const QString& path,
                      const ExportProgress& progress)
{
    CsvFile out(path);
    out.append(Line({QStringLiteral("Zeit"), QStringLiteral("Übung"), QStringLiteral("Frage"),
                     QStringLiteral("Gefragt"), QStringLiteral("Gefragt_Zeichen"), QStringLiteral("Geklickt"),
                     QStringLiteral("Geklickt_Zeichen"), QStringLiteral("Richtig"), QStringLiteral("ms"),
                     QStringLiteral("Schrift"), QStringLiteral("Tabelle"), QStringLiteral("Romaji")}));
    const qint64 total = progress ? store.answerCount() : 0;
    qint64 done = 0;
    bool cancelled = progress && !progress(0, total);
    const bool read = !cancelled && store.readAnswers([&](const AnswerRecord& r) {
        const ChartScript cells = CellScript(r.script, r.romajiView);
        const Answer& a = r.answer;
        out.append(Line({a.at.toString(Qt::ISODateWithMs), QString::number(r.drill), QString::number(a.question),
                         QString::number(a.entry), CellText(chart, cells, a.entry), QString::number(a.clicked),
                         CellText(chart, cells, a.clicked), a.right ? QStringLiteral("1") : QStringLiteral("0"),
                         QString::number(a.ms), ScriptName(r.script), QString::number(qint64(r.table) + 1),
                         r.romajiView ? QStringLiteral("1") : QStringLiteral("0")}));
        if (progress && ++done % kProgressRows == 0 && !progress(done, total))
            cancelled = true;
        return !cancelled;
    });
    if (!read) {
        out.cancel();
        return false;
    }
    if (progress && !progress(total, total))
        return false;
    return out.commit();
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
        out += Line({QString::number(s.entry), CellText(chart, ChartScript::Hiragana, s.entry),
                     CellText(chart, ChartScript::Katakana, s.entry), CellText(chart, ChartScript::Romaji, s.entry),
                     QString::number(s.questions), QString::number(s.wrong),
                     Decimal(100.0 * s.errorRate()), QString::number(s.clicks),
                     QString::number(s.medianMs)});
    }
    CsvFile file(path);
    file.append(out);
    return file.commit();
}

} // namespace sw
