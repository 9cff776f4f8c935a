#pragma once

// What the pane makes of the browser's progress reports.

#include <QString>

#include <cstdint>
#include <optional>

namespace browser {

// Position of the progress bar for a report: Progress * 100 / ProgressMax
// (integer division) while a download runs (Progress >= 1, ProgressMax >= 2),
// and 1 between downloads, so the bar shows a sliver rather than emptying.
// The value is not clamped; the bar shows anything above 100 as full.
std::int64_t progressPosition(int progress, int progressMax);

// The bar's range is 0 to 100.
int clampedBarPosition(std::int64_t position);

// "Прочитано %d Kбайт из %d" with both values in whole kilobytes (truncated
// toward zero), or nothing for a report with Progress of 0 or less.
std::optional<QString> progressReadText(int progress, int progressMax);

} // namespace browser
