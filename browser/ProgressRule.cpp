/*
 * Turns a progress report into a bar position and a text; the position stays 64 bits wide until it
 * has been clamped.
 */
#include "browser/ProgressRule.h"

#include <algorithm>

namespace browser {

std::int64_t progressPosition(int progress, int progressMax)
{
    // Widened before multiplying, as progress * 100 overflows an int from 21,474,837 on.
    if (progress >= 1 && progressMax >= 2)
        return std::int64_t(progress) * 100 / progressMax;
    return 1;
}

int clampedBarPosition(std::int64_t position)
{
    return int(std::clamp<std::int64_t>(position, 0, 100));
}

std::optional<QString> progressReadText(int progress, int progressMax)
{
    if (progress <= 0)
        return std::nullopt;
    // The "K" is a Latin letter.
    return QStringLiteral("Прочитано %1 Kбайт из %2").arg(progress / 1024).arg(progressMax / 1024);
}

} // namespace browser
