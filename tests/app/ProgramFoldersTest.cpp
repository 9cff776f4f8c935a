#include "app/ProgramFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <map>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Environment variables set for a scope, and put back as they were after it.
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
        }
    }
    // Unsets `name` when `value` is null.
    void set(const char *name, const char *value)
    {
        m_saved.try_emplace(name, qgetenv(name));
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

private:
    std::map<std::string, QByteArray> m_saved;
};

QString passwordEntryHome()
{
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_dir) : QString();
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Makes the missing parent folders first, since QFile::open creates a file but no folder.
// ASSERT_TRUE returns only from this helper, so a test that calls it goes on after a failure.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

struct FolderCase {
    const char *name;
    bool libraryBeside;
    bool libraryInstalled;
    bool desktopEntryInstalled;
    bool programFolderWritable;
    bool settingsBeside;
    bool installed;
};

// The settings stay beside the executable when it runs from a writable
// folder of its own; an installed tree or a read-only folder keeps them in
// the user's configuration folder. An installed tree is known by the browser
// library in its private folder, or by the editor's desktop entry when the
// browser is not installed (writable to root, /usr/bin is no folder of the
// editor's own).
TEST(ProgramFoldersTest, SettingsFileAndBrowserLibraryFollowTheProgramFolder)
{
    const FolderCase cases[] = {
        {"build folder", true, false, false, true, true, false},
        {"read-only copy", true, false, false, false, false, false},
        {"installed tree", false, true, true, true, false, true},
        {"read-only installed tree", false, true, true, false, false, true},
        {"installed tree without the browser", false, false, true, true, false, true},
        {"folder without the library", false, false, false, true, true, false},
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("bin"));
        const QString config = root.filePath(QStringLiteral("config/larkspire-editor"));
        const QString beside = bin + QStringLiteral("/liblarkspire-browser.so");
        const QString installed = QDir::cleanPath(
            bin + QStringLiteral("/" LARKSPIRE_MODULEDIR_FROM_BINDIR "/liblarkspire-browser.so"));
        QDir().mkpath(bin);
        if (c.libraryBeside)
            touch(beside);
        if (c.libraryInstalled)
            touch(installed);
        if (c.desktopEntryInstalled)
            touch(QDir::cleanPath(
                bin + QStringLiteral("/" LARKSPIRE_DATADIR_FROM_BINDIR "/applications/" LARKSPIRE_APP_ID ".desktop")));
        if (!c.programFolderWritable)
            ASSERT_EQ(::chmod(QFile::encodeName(bin).constData(), 0555), 0);

        EXPECT_EQ(app::IsWritableFolder(bin), c.programFolderWritable);
        EXPECT_EQ(app::IsInstalledTree(bin), c.installed);
        EXPECT_EQ(app::SettingsFilePath(bin, config),
                  (c.settingsBeside ? bin : config) + QStringLiteral("/Settings.ini"));
        EXPECT_EQ(app::BrowserModulePath(bin), c.installed ? installed : beside);
        ::chmod(QFile::encodeName(bin).constData(), 0755);
    }
}

// A copy of the program in a folder the member cannot write, with its
// settings beside it: they are read from there until the configuration folder
// holds settings of its own, and always written to the configuration folder.
TEST(ProgramFoldersTest, SettingsBesideAReadOnlyCopyAreReadUntilTheUserHasOwn)
{
    struct Case {
        const char *name;
        bool programFolderWritable;
        bool settingsBeside;
        bool settingsInConfig;
        bool readBeside;
    };
    // In the second row both files exist and the user's own one wins; in the third neither does,
    // and the path to read is still the one in the configuration folder.
    const Case cases[] = {
        {"read-only copy with settings", false, true, false, true},
        {"read-only copy, the user's settings made", false, true, true, false},
        {"read-only copy without settings", false, false, false, false},
        {"writable copy with settings", true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("bin"));
        const QString config = root.filePath(QStringLiteral("config/larkspire-editor"));
        const QString beside = bin + QStringLiteral("/Settings.ini");
        const QString own = config + QStringLiteral("/Settings.ini");
        QDir().mkpath(bin);
        touch(bin + QStringLiteral("/liblarkspire-browser.so"));
        if (c.settingsBeside)
            touch(beside);
        if (c.settingsInConfig)
            touch(own);
        if (!c.programFolderWritable)
            ASSERT_EQ(::chmod(QFile::encodeName(bin).constData(), 0555), 0);

        const app::SettingsFiles files = app::SettingsFilesFor(bin, config);
        EXPECT_EQ(files.readPath, c.readBeside ? beside : (c.programFolderWritable ? beside : own));
        EXPECT_EQ(files.writePath, c.programFolderWritable ? beside : own);
        ::chmod(QFile::encodeName(bin).constData(), 0755);
    }
}

// Without $HOME the home folder of the password entry holds the settings;
// never the root folder.
TEST(ProgramFoldersTest, ConfigFolderWithoutHomeVariable)
{
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");

    qputenv("HOME", "/home/someone");
    EXPECT_EQ(app::UserConfigFolder(), QStringLiteral("/home/someone/.config/larkspire-editor"));
    qputenv("XDG_CONFIG_HOME", "/elsewhere/config");
    EXPECT_EQ(app::UserConfigFolder(), QStringLiteral("/elsewhere/config/larkspire-editor"));
    // A relative path is not a base folder; Qt's location would take it.
    qputenv("XDG_CONFIG_HOME", "config");
    EXPECT_EQ(app::UserConfigFolder(), QStringLiteral("/home/someone/.config/larkspire-editor"));
    qunsetenv("XDG_CONFIG_HOME");

    qunsetenv("HOME");
    const passwd *entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(app::UserConfigFolder(),
              QDir(QString::fromLocal8Bit(entry->pw_dir)).filePath(QStringLiteral(".config/larkspire-editor")));

    qputenv("HOME", home);
    if (!config.isNull())
        qputenv("XDG_CONFIG_HOME", config);
}

// The state folder is in $XDG_STATE_HOME when that is an absolute path, else
// in ".local/state" of the home folder.
TEST(ProgramFoldersTest, StateFolderIsInTheStateBaseFolder)
{
    struct Case {
        const char *name;
        const char *stateHome;
        const char *home;
        QString expected;
    };
    const QString inHome = QStringLiteral("/home/someone/.local/state/larkspire-editor");
    const Case cases[] = {
        {"XDG_STATE_HOME unset", nullptr, "/home/someone", inHome},
        {"XDG_STATE_HOME set", "/elsewhere/state", "/home/someone",
         QStringLiteral("/elsewhere/state/larkspire-editor")},
        {"XDG_STATE_HOME relative", "state", "/home/someone", inHome},
        {"XDG_STATE_HOME empty", "", "/home/someone", inHome},
        {"without HOME", nullptr, nullptr, passwordEntryHome() + QStringLiteral("/.local/state/larkspire-editor")},
        {"relative HOME", nullptr, "someone", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        environment.set("XDG_STATE_HOME", c.stateHome);
        environment.set("HOME", c.home);
        // The configuration folder's variable is not the state folder's.
        environment.set("XDG_CONFIG_HOME", "/elsewhere/config");
        EXPECT_EQ(app::UserStateFolder(), c.expected);
    }
}

// A copy in a writable folder of its own keeps its state beside the
// executable, as its settings; any other keeps it in the user's state folder
// and reads the records earlier versions left in the configuration folder.
TEST(ProgramFoldersTest, StateFolderFollowsTheProgramFolder)
{
    struct Case {
        const char *name;
        bool libraryBeside;
        bool programFolderWritable;
        bool homeless;
        bool beside;
    };
    const Case cases[] = {
        {"build folder", true, true, false, true},
        {"read-only copy", true, false, false, false},
        {"installed tree", false, true, false, false},
        {"read-only installed tree", false, false, false, false},
        {"installed tree without a state folder", false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("bin"));
        const QString config = root.filePath(QStringLiteral("config/larkspire-editor"));
        const QString state = c.homeless ? QString() : root.filePath(QStringLiteral("state/larkspire-editor"));
        QDir().mkpath(bin);
        touch(c.libraryBeside
                  ? bin + QStringLiteral("/liblarkspire-browser.so")
                  : QDir::cleanPath(bin
                                    + QStringLiteral("/" LARKSPIRE_MODULEDIR_FROM_BINDIR "/liblarkspire-browser.so")));
        if (!c.programFolderWritable) {
            ASSERT_EQ(::chmod(QFile::encodeName(bin).constData(), 0555), 0);
        }

        const app::StateFolders folders = app::StateFoldersFor(bin, config, state);
        EXPECT_EQ(folders.folder, c.beside ? bin : state);
        EXPECT_EQ(folders.earlierFolder, c.beside ? QString() : config);
        ::chmod(QFile::encodeName(bin).constData(), 0755);
    }
}

// The state folder and the folders above it that are missing are made for
// the user alone; folders there already keep their mode.
TEST(ProgramFoldersTest, StateFolderIsMadeForTheUserAlone)
{
    QTemporaryDir root;
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString folder = root.filePath(QStringLiteral("home/.local/state/larkspire-editor"));
    EXPECT_EQ(app::MakePrivateFolder(folder), 0);
    for (const QString &made : {root.filePath(QStringLiteral("home")), root.filePath(QStringLiteral("home/.local")),
                                root.filePath(QStringLiteral("home/.local/state")), folder}) {
        SCOPED_TRACE(made.toStdString());
        EXPECT_EQ(modeOf(made), mode_t(0700));
    }
    EXPECT_EQ(modeOf(root.path()), mode_t(0755));
    // Made already: left as it is.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0750), 0);
    EXPECT_EQ(app::MakePrivateFolder(folder), 0);
    EXPECT_EQ(modeOf(folder), mode_t(0750));
    // A file where a folder is to be.
    touch(root.filePath(QStringLiteral("file")));
    EXPECT_EQ(app::MakePrivateFolder(root.filePath(QStringLiteral("file/larkspire-editor"))), ENOTDIR);
}

} // namespace
