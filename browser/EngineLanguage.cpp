#include "browser/EngineLanguage.h"

#include <QtGlobal>

namespace browser {

namespace {

// The variable the engine reads its extra command-line flags from.
constexpr char FlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

} // namespace

QByteArray withLanguageFlag(const QByteArray &flags)
{
    const QByteArray flag = QByteArray("--lang=") + EngineLanguage;
    const QByteArray given = flags.trimmed();
    return given.isEmpty() ? flag : given + ' ' + flag;
}

void setEngineLanguageFlag()
{
    qputenv(FlagsVariable, withLanguageFlag(qgetenv(FlagsVariable)));
}

} // namespace browser
