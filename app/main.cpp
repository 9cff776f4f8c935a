#include "app/AccessibleWindows.h"
#include "app/EngineMessages.h"
#include "app/MainWindow.h"
#include "app/ProgramFolders.h"
#include "app/QtTranslations.h"
#include "platform/FileReplace.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Qt aborts with a long report when no display can be reached; say it plainly.
bool displayAvailable(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0)
            return true;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Qt's messages while the application connects to the display. When the
// platform cannot start, Qt ends with a fatal message and an abort; the
// program ends instead with one line that names the display.
struct StartMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<StartMessage> startMessages;

QString displayName(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "-display") == 0 || qstrcmp(argv[i], "--display") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    if (qEnvironmentVariableIsSet("DISPLAY"))
        return qEnvironmentVariable("DISPLAY");
    return qEnvironmentVariable("WAYLAND_DISPLAY");
}

QString startDisplay;
QtMessageHandler handlerAfterStart = nullptr;

void holdStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        startMessages.append({type, QByteArray(context.category), text});
        return;
    }
    bool noConnection = false;
    for (const StartMessage &message : std::as_const(startMessages))
        noConnection = noConnection || message.text.contains(QLatin1String("connect to display"));
    if (noConnection || text.contains(QLatin1String("platform plugin"))) {
        print(stderr, QStringLiteral("larkspire-editor: cannot open the display %1\n").arg(startDisplay));
    } else {
        print(stderr, QStringLiteral("larkspire-editor: %1\n").arg(text.section(QLatin1Char('\n'), 0, 0)));
    }
    std::_Exit(EXIT_FAILURE);
}

// What the held messages would have said, now that the display is open.
void releaseStartMessages()
{
    qInstallMessageHandler(handlerAfterStart);
    for (const StartMessage &message : std::as_const(startMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    startMessages.clear();
}

// A file manager may pass a page as a "file://" address; anything else is a
// file name as typed.
QString pagePath(const QString &argument)
{
    if (!argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return argument;
    const QUrl url(argument, QUrl::StrictMode);
    return url.isValid() && url.isLocalFile() ? url.toLocalFile() : argument;
}

struct CommandLine {
    QStringList pages;
    // Set when the program is to end at once with this status.
    std::optional<int> exitStatus;
};

// Reads the options before any window exists, so that --help and --version
// need no display. Qt's own window options (-platform, -style, ...) are let
// through for QApplication.
CommandLine readCommandLine(int argc, char **argv)
{
    QCoreApplication reader(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("larkspire-editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LARKSPIRE_VERSION));

    QCommandLineParser parser;
    QString description = app::ApplicationTitle;
    // The browser library comes in a package of its own; without it the tab says it is unavailable.
    if (!QFileInfo::exists(app::BrowserModulePath(QCoreApplication::applicationDirPath())))
        description += QStringLiteral("\nБраузер: установите пакет larkspire-editor-browser.");
    parser.setApplicationDescription(description);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption verbose(
        QStringLiteral("verbose"), QStringLiteral("Print the web engine's own notices too (as LARKSPIRE_VERBOSE=1)."));
    parser.addOption(verbose);
    parser.addPositionalArgument(QStringLiteral("page"), QStringLiteral("The page to open (a .lrk file)."),
                                 QStringLiteral("[page]"));
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "style",
                             "stylesheet", "session", "qwindowgeometry", "qwindowtitle", "qwindowicon"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char *name : {"reverse", "widgetcount"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }

    CommandLine line;
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("larkspire-editor: %1\n").arg(parser.errorText()));
        line.exitStatus = 2;
    } else if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        line.exitStatus = EXIT_SUCCESS;
    } else if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(app::ApplicationTitle, QCoreApplication::applicationVersion()));
        line.exitStatus = EXIT_SUCCESS;
    } else {
        // The browser library reads it too, for the engine's own log.
        if (parser.isSet(verbose))
            qputenv(app::VerboseVariable, "1");
        for (const QString &argument : parser.positionalArguments())
            line.pages.append(pagePath(argument));
    }
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    const CommandLine line = readCommandLine(argc, argv);
    if (line.exitStatus)
        return *line.exitStatus;
    if (line.pages.size() > 1) {
        // The editor holds one document.
        print(stderr, QStringLiteral("larkspire-editor: one page at a time; not opened: %1\n")
                          .arg(line.pages.mid(1).join(QStringLiteral(", "))));
    }
    if (!displayAvailable(argc, argv)) {
        std::fputs("larkspire-editor: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n",
                   stderr);
        return EXIT_FAILURE;
    }
    startDisplay = displayName(argc, argv);
    app::installAccessibleWindows();
    if (!app::VerboseRequested())
        app::KeepEngineNoticesQuiet();
    handlerAfterStart = qInstallMessageHandler(holdStartMessage);
    QApplication application(argc, argv);
    releaseStartMessages();
    // Without Qt's translations its own texts stay English; the program runs.
    app::installQtTranslations();
    QApplication::setApplicationName(app::ApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(LARKSPIRE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.larkspire.pageeditor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/larkspire-editor.svg")));

    const app::SettingsFiles settings = app::DefaultSettingsFiles();
    if (settings.writePath.isEmpty())
        std::fputs("larkspire-editor: no home folder; the settings will not be saved\n", stderr);
    else
        platform::RemoveStaleTemporaries(settings.writePath);
    app::MainWindow window(settings.readPath, settings.writePath, app::DefaultStateFolders());
    // A logout, a shutdown or an interrupt from the terminal ends the
    // program as Exit does, settings written, but keeps the recovery record
    // for the next start.
    platform::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &platform::TerminationSignals::received, &window, [&window] {
        window.keepRecoveryRecord();
        QCoreApplication::exit(0);
    });
    window.show();
    if (!line.pages.isEmpty())
        window.openGivenDocument(line.pages.constFirst());
    return application.exec();
}
