// The built editor run as a process: its start-up with an unusual
// environment or command line.

#include "app/MainWindow.h"
#include "app/RecoveryRecord.h"
#include "support/ProcessSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>

namespace {

// A user id without a password entry, for a run without any home folder.
constexpr uid_t HomelessUser = 48213;

// An X server of the test's own, without a window manager. Its number is
// picked here and held by the server's lock file: servers that pick their own
// (-displayfd) take no lock, so two starting together can share one. It does
// not reset when the probe that found it ready disconnects: a client that
// connects during a reset is turned away.
class XServer
{
public:
    XServer()
    {
        const qint64 first = QCoreApplication::applicationPid() % 500;
        for (int offset = 0; offset < 100 && display.isEmpty(); ++offset) {
            const int number = int(1000 + (first + offset) % 500);
            if (QFile::exists(lockFile(number)) || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            if (start(number))
                display = QStringLiteral(":%1").arg(number);
        }
    }
    ~XServer()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }

    QString display;

private:
    static QString lockFile(int number) { return QStringLiteral("/tmp/.X%1-lock").arg(number); }

    // Starts the server on `number`; false when another server holds it.
    bool start(int number)
    {
        const QString name = QStringLiteral(":%1").arg(number);
        m_process.start(QStringLiteral("Xvfb"),
                        {name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_process.waitForStarted())
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name);
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            // The server exits when the lock is another's.
            if (m_process.waitForFinished(50))
                return false;
            QFile lock(lockFile(number));
            if (!lock.open(QIODevice::ReadOnly) || lock.readAll().trimmed().toLongLong() != m_process.processId())
                continue;
            QProcess probe;
            probe.setProcessEnvironment(environment);
            probe.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-len"), QStringLiteral("0"),
                                                  QStringLiteral("WM_NAME")});
            if (probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return true;
        }
        m_process.kill();
        m_process.waitForFinished();
        return false;
    }

    QProcess m_process;
};

// The windows on `display` whose title is `title`.
QString windowsNamed(const QString &display, const QString &title)
{
    QProcess search;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    search.setProcessEnvironment(environment);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--name"),
                  QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$")});
    search.waitForFinished();
    return QString::fromLatin1(search.readAllStandardOutput()).trimmed();
}

// True once a web engine renderer started by the process `pid` runs: the
// engine has started and opened its first page by then. Renderers are forked
// from the engine's zygote, a child of the process, and keep its command line.
bool rendererRunsFor(qint64 pid)
{
    const auto parentOf = [](const QString &process) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
        if (!stat.open(QIODevice::ReadOnly))
            return QString();
        // After the name in parentheses: the state, then the parent.
        const QByteArray line = stat.readAll();
        return QString::fromLatin1(line.mid(line.lastIndexOf(')') + 2).split(' ').value(1));
    };
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &process : processes) {
        if (parentOf(parentOf(process)) != QString::number(pid))
            continue;
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(process));
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains("QtWebEngineProcess"))
            return true;
    }
    return false;
}

QStringList linesOf(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_bin;

    // A copy of the editor and its browser library in a folder of their own,
    // so that no run writes settings beside the built editor; `installed`
    // lays them out as an installed tree does.
    void copyEditor(bool writable, bool installed = false)
    {
        m_temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temporary->isValid());
        m_bin = m_temporary->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(m_bin));
        QVERIFY(QFile::copy(QStringLiteral(LARKSPIRE_EDITOR), m_bin + QStringLiteral("/larkspire-editor")));
        const QString library = installed ? QDir::cleanPath(m_bin + QStringLiteral("/" LARKSPIRE_MODULEDIR_FROM_BINDIR))
                                          : m_bin;
        QVERIFY(QDir().mkpath(library));
        QVERIFY(QFile::copy(QStringLiteral(LARKSPIRE_BROWSER), library + QStringLiteral("/liblarkspire-browser.so")));
        // Reachable by a user switched to in the child.
        QCOMPARE(::chmod(QFile::encodeName(m_temporary->path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_bin).constData(), writable ? 0755 : 0555), 0);
    }

    static QProcessEnvironment environment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        return environment;
    }

    // Waits for the editor's window named `title` on `display`; fails at once,
    // with what the editor printed, when the editor ends first.
    static void waitForWindow(QProcess &editor, const QString &display, const QString &title)
    {
        QDeadlineTimer deadline(60000);
        while (windowsNamed(display, title).isEmpty()) {
            if (editor.state() == QProcess::NotRunning || editor.waitForFinished(50)) {
                QFAIL(qPrintable(QStringLiteral("the editor ended (status %1) before its window showed: %2")
                                     .arg(editor.exitCode())
                                     .arg(QString::fromLocal8Bit(editor.readAllStandardError()))));
            }
            QVERIFY2(!deadline.hasExpired(), "the editor's window did not show");
        }
    }

    // Ends the editor as a logout does, and waits for it.
    static void endEditor(QProcess &editor)
    {
        ::kill(pid_t(editor.processId()), SIGTERM);
        QVERIFY(editor.waitForFinished(60000));
        // What it printed stays to be read by the test; a failure shows it.
        editor.setReadChannel(QProcess::StandardError);
        const QString printed = QString::fromLocal8Bit(editor.peek(editor.bytesAvailable()));
        QVERIFY2(editor.exitStatus() == QProcess::NormalExit && editor.exitCode() == 0,
                 qPrintable(QStringLiteral("the editor ended with status %1 (%2): %3")
                                .arg(editor.exitCode())
                                .arg(editor.exitStatus() == QProcess::NormalExit ? "exit" : "crash")
                                .arg(printed)));
    }

private slots:
    void cleanup()
    {
        if (!m_bin.isEmpty())
            ::chmod(QFile::encodeName(m_bin).constData(), 0755);
        m_bin.clear();
        m_temporary.reset();
    }

    // No X server answers: one line says so, and the program fails.
    void unreachableDisplayEndsWithOneLine()
    {
        // Above the numbers that the other tests' servers take (xvfb-run's from 99 on).
        int number = int(3000 + QCoreApplication::applicationPid() % 1000);
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
               || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            ++number;
        const QString display = QStringLiteral(":%1").arg(number);
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DISPLAY"), display);
        for (const QString &platform : {QString(), QStringLiteral("xcb")}) {
            QProcess editor;
            if (!platform.isEmpty())
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
            editor.setProcessEnvironment(env);
            editor.start(QStringLiteral(LARKSPIRE_EDITOR), {});
            QVERIFY(editor.waitForFinished(60000));
            QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
            QCOMPARE(editor.exitCode(), 1);
            QCOMPARE(linesOf(editor.readAllStandardError()).join(QLatin1Char('\n')),
                     QStringLiteral("larkspire-editor: cannot open the display ") + display);
        }
    }

    // A page given as a "file://" address, as file managers pass it, opens.
    void fileAddressOpensThePage()
    {
        copyEditor(true);
        if (QTest::currentTestFailed())
            return;
        const QString page = m_temporary->filePath(QStringLiteral("my page #1.lrk"));
        {
            QFile file(page);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("^br^\r\n");
        }
        XServer server;
        QVERIFY(!server.display.isEmpty());
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DISPLAY"), server.display);
        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.setWorkingDirectory(m_bin);
        const QString address = QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
        QVERIFY(address.contains(QLatin1String("%20")));
        editor.start(m_bin + QStringLiteral("/larkspire-editor"), {address});
        waitForWindow(editor, server.display, QStringLiteral("my page #1.lrk - Larkspire Page Editor"));
        if (QTest::currentTestFailed())
            return;
        endEditor(editor);
    }

    void engineNoticesStayOffTheTerminal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("verboseVariable");
        QTest::addColumn<bool>("noticesShown");

        QTest::newRow("quiet") << QStringList() << QString() << false;
        QTest::newRow("quiet with the variable at 0") << QStringList() << QStringLiteral("0") << false;
        QTest::newRow("--verbose") << QStringList{QStringLiteral("--verbose")} << QString() << true;
        QTest::newRow("LARKSPIRE_VERBOSE=1") << QStringList() << QStringLiteral("1") << true;
    }

    // The browser starts with the window; the engine's notices are printed
    // only when asked for.
    void engineNoticesStayOffTheTerminal()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, verboseVariable);
        QFETCH(bool, noticesShown);
        copyEditor(true);
        if (QTest::currentTestFailed())
            return;
        XServer server;
        QVERIFY(!server.display.isEmpty());
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DISPLAY"), server.display);
        env.remove(QStringLiteral("LARKSPIRE_VERBOSE"));
        env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        if (!verboseVariable.isEmpty())
            env.insert(QStringLiteral("LARKSPIRE_VERBOSE"), verboseVariable);
        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.setWorkingDirectory(m_bin);
        editor.start(m_bin + QStringLiteral("/larkspire-editor"), arguments);
        const QString title = QStringLiteral("Без имени.lrk - Larkspire Page Editor");
        waitForWindow(editor, server.display, title);
        if (QTest::currentTestFailed())
            return;
        // A search may miss a window while others come and go: asked again.
        QString window;
        QTRY_VERIFY((window = windowsNamed(server.display, title)) != QString());
        QTRY_VERIFY_WITH_TIMEOUT(rendererRunsFor(editor.processId()), 60000);
        // The engine draws into the window as it was shown, not into one made again for OpenGL.
        QTRY_COMPARE(windowsNamed(server.display, title), window);
        endEditor(editor);
        if (QTest::currentTestFailed())
            return;
        const QString printed = QString::fromLocal8Bit(editor.readAllStandardError());
        // Among them the engine's notice that it runs without an OpenGL
        // context shared with Qt's, which the web view drawing in software
        // does not need.
        QCOMPARE(printed.contains(QLatin1String("AA_ShareOpenGLContexts")), noticesShown);
        QCOMPARE(printed.contains(QLatin1String("Sandboxing disabled by user.")), noticesShown);
        if (!noticesShown)
            QVERIFY2(printed.trimmed().isEmpty(), qPrintable(printed));
    }

    // Without $HOME and without a password entry there is nowhere to keep the
    // settings: one line says so and nothing is written, not even under "/".
    void noHomeFolderWritesNoSettings()
    {
        if (::geteuid() != 0)
            QSKIP("only root may switch to a user without a password entry");
        QVERIFY(::getpwuid(HomelessUser) == nullptr);
        QVERIFY(!QFile::exists(QStringLiteral("/.config/larkspire-editor")));
        copyEditor(false);
        if (QTest::currentTestFailed())
            return;
        XServer server;
        QVERIFY(!server.display.isEmpty());
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DISPLAY"), server.display);
        env.remove(QStringLiteral("HOME"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_STATE_HOME"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.setWorkingDirectory(m_bin);
        editor.setChildProcessModifier([] {
            if (::setgid(HomelessUser) != 0 || ::setuid(HomelessUser) != 0)
                ::_exit(125);
        });
        editor.start(m_bin + QStringLiteral("/larkspire-editor"), {});
        waitForWindow(editor, server.display, QStringLiteral("Без имени.lrk - Larkspire Page Editor"));
        if (QTest::currentTestFailed())
            return;
        endEditor(editor);
        const QStringList errors = linesOf(editor.readAllStandardError());
        QCOMPARE(errors.count(QStringLiteral("larkspire-editor: no home folder; the settings will not be saved")), 1);
        QVERIFY(!QFile::exists(QStringLiteral("/.config/larkspire-editor")));
        QVERIFY(!QFile::exists(QStringLiteral("/.local/state/larkspire-editor")));
        QVERIFY(!QFile::exists(m_bin + QStringLiteral("/Settings.ini")));
        QVERIFY(QDir(m_bin).entryList({QStringLiteral("recovery-*")}, QDir::Files).isEmpty());
    }

    void recordsAreKeptInTheStateFolder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("earlierRecord");
        QTest::newRow("installed editor") << true << false;
        QTest::newRow("regression: record left in the configuration folder by an earlier version") << true << true;
        QTest::newRow("copy in a writable folder of its own") << false << false;
    }

    // An installed editor keeps its recovery records in ~/.local/state, in
    // a folder for the member alone, and brings back one an earlier version
    // left beside the settings; a copy in a folder of its own keeps them
    // beside itself.
    void recordsAreKeptInTheStateFolder()
    {
        QFETCH(bool, installed);
        QFETCH(bool, earlierRecord);
        copyEditor(true, installed);
        if (QTest::currentTestFailed())
            return;
        const QString home = m_temporary->filePath(QStringLiteral("home"));
        const QString config = home + QStringLiteral("/.config/larkspire-editor");
        const QString state = home + QStringLiteral("/.local/state/larkspire-editor");
        QVERIFY(QDir().mkpath(home));
        const QString text = QStringLiteral("текст, набранный до обновления");
        const QString earlier = config + QStringLiteral("/recovery-1-1-1.rec");
        if (earlierRecord) {
            QVERIFY(QDir().mkpath(config));
            QFile record(earlier);
            QVERIFY(record.open(QIODevice::WriteOnly));
            record.write(app::EncodeRecoveryHeader()
                         + app::EncodeRecoverySnapshot(m_temporary->filePath(QStringLiteral("старая.lrk")), text, 0,
                                                       false));
        }
        XServer server;
        QVERIFY(!server.display.isEmpty());
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DISPLAY"), server.display);
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_STATE_HOME"));
        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.setWorkingDirectory(m_temporary->path());
        editor.start(m_bin + QStringLiteral("/larkspire-editor"), {});
        waitForWindow(editor, server.display,
                      (earlierRecord ? QStringLiteral("старая.lrk") : app::UntitledFileName)
                          + QStringLiteral(" - Larkspire Page Editor"));
        if (QTest::currentTestFailed())
            return;
        // Gone from there once its page is on disk in the state folder.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(earlier), 10000);
        // A logout keeps the record.
        endEditor(editor);
        if (QTest::currentTestFailed())
            return;

        const QString folder = installed ? state : m_bin;
        const QStringList kept = QDir(folder).entryList({QStringLiteral("recovery-*.rec")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        if (installed) {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(state).constData(), &info), 0);
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
            QCOMPARE(QDir(config).entryList({QStringLiteral("recovery-*")}, QDir::Files), QStringList());
            QCOMPARE(QDir(m_bin).entryList({QStringLiteral("recovery-*")}, QDir::Files), QStringList());
            QVERIFY(QFile::exists(config + QStringLiteral("/Settings.ini")));
        } else {
            QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.local")));
            QVERIFY(QFile::exists(m_bin + QStringLiteral("/Settings.ini")));
        }
        if (earlierRecord) {
            QFile record(QDir(folder).filePath(kept.constFirst()));
            QVERIFY(record.open(QIODevice::ReadOnly));
            const app::RecoveredPage page = app::ReadRecoveryRecord(record.readAll());
            QCOMPARE(page.text, text);
            QVERIFY(page.unsaved);
        }
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "StartupTest.moc"
