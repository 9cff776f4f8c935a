#include "app/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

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
    parser.setApplicationDescription(app::ApplicationTitle);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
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
        line.pages = parser.positionalArguments();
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
    QApplication application(argc, argv);
    QApplication::setApplicationName(app::ApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(LARKSPIRE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("larkspire-editor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/larkspire-editor.svg")));

    app::MainWindow window;
    window.show();
    if (!line.pages.isEmpty())
        window.openGivenDocument(line.pages.constFirst());
    return application.exec();
}
