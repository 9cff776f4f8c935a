#include "app/EngineMessages.h"

#include <QByteArrayView>
#include <QLatin1StringView>

namespace app {

namespace {

QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (IsEngineNotice(type, context.category, text))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

bool VerboseRequested()
{
    const QByteArray value = qgetenv(VerboseVariable).trimmed();
    return !value.isEmpty() && value != "0";
}

bool IsEngineNotice(QtMsgType type, const char *category, const QString &text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        return false;
    if (category && QByteArrayView(category).startsWith("qt.webengine"))
        return true;
    static const QLatin1StringView notices[] = {
        // The engine's start when QTWEBENGINE_DISABLE_SANDBOX is set.
        QLatin1StringView("Sandboxing disabled by user."),
        // Qt without a desktop session; it makes the folder itself.
        QLatin1StringView("QStandardPaths: XDG_RUNTIME_DIR not set"),
        // The web view draws in software, so the engine runs without the
        // OpenGL context Qt would share with it: asking Qt to make one at
        // start costs every start the loading of OpenGL, about 60 ms here.
        QLatin1StringView("Qt WebEngine seems to be initialized from a plugin."),
        QLatin1StringView("No suitable graphics backend found"),
    };
    for (QLatin1StringView notice : notices) {
        if (text.startsWith(notice))
            return true;
    }
    return false;
}

void KeepEngineNoticesQuiet()
{
    previousHandler = qInstallMessageHandler(quietHandler);
}

} // namespace app
