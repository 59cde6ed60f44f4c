#pragma once
#include "RecordStore.h"

#include <QString>

#include <functional>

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
// The answers are written as they are read, so the memory stays small
// whatever the record's size. `progress(done, total)` is told now and then;
// false from it cancels the export, which then leaves nothing behind.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;
bool ExportAnswersCsv(const RecordStore& store, const KanaChart& chart, const QString& path,
                      const ExportProgress& progress = {});
bool ExportSummaryCsv(const RecordStore& store, const KanaChart& chart, const DrillFilter& drills,
                      const QString& path);

} // namespace sw
