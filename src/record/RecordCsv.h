#pragma once
#include "RecordStore.h"

#include <QString>

namespace sw {

struct KanaChart;

// Text of entry k (1..272) as the cells of that script show it.
QString CellText(const KanaChart& chart, ChartScript script, int entry);

// One CSV field: quoted when it holds the separator, a quote or a line break.
QString CsvField(const QString& text);

// Files are UTF-8 with a byte-order mark, ';' between fields, decimal
// commas, CR LF between records, a header line first; written to a
// temporary file and renamed, so a failed export leaves no half file.
// False when the file could not be written.
bool ExportAnswersCsv(const RecordStore& store, const KanaChart& chart, const QString& path);
bool ExportSummaryCsv(const RecordStore& store, const KanaChart& chart, const DrillFilter& drills,
                      const QString& path);

} // namespace sw
