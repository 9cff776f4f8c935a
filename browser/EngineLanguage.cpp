/*
 * Rebuilds the web engine's flag variable from its present value, adding log and language flags at
 * the end.
 */
#include "browser/EngineLanguage.h"

#include <QByteArrayList>
#include <QtGlobal>

#include <algorithm>

namespace browser {

namespace {

// The variable the engine reads its extra command-line flags from.
constexpr char FlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

} // namespace

QByteArray withEngineFlags(const QByteArray &flags, bool verbose)
{
    // An empty value splits into one empty item; dropping it keeps a stray space from the front,
    // so no flags with verbose off give "--log-level=3 --lang=ru".
    QByteArrayList result = flags.simplified().split(' ');
    result.removeAll(QByteArray());
    const bool logChosen = std::any_of(result.cbegin(), result.cend(), [](const QByteArray &flag) {
        return flag.startsWith("--log-level") || flag.startsWith("--enable-logging") || flag.startsWith("--v=");
    });
    if (!verbose && !logChosen)
        result.append("--log-level=3");
    result.append(QByteArray("--lang=") + EngineLanguage);
    return result.join(' ');
}

void setEngineFlags()
{
    // Unset, blank and "0" mean quiet; other values, even "false", mean verbose.
    const QByteArray verbose = qgetenv("LARKSPIRE_VERBOSE").trimmed();
    qputenv(FlagsVariable, withEngineFlags(qgetenv(FlagsVariable), !verbose.isEmpty() && verbose != "0"));
}

} // namespace browser
