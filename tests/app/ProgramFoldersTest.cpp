#include "app/ProgramFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
        const QString installed =
            QDir::cleanPath(bin + QStringLiteral("/" LARKSPIRE_MODULEDIR_FROM_BINDIR "/liblarkspire-browser.so"));
        QDir().mkpath(bin);
        if (c.libraryBeside)
            touch(beside);
        if (c.libraryInstalled)
            touch(installed);
        if (c.desktopEntryInstalled)
            touch(QDir::cleanPath(bin + QStringLiteral("/" LARKSPIRE_DATADIR_FROM_BINDIR "/applications/" LARKSPIRE_APP_ID
                                                       ".desktop")));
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
    qunsetenv("XDG_CONFIG_HOME");

    qunsetenv("HOME");
    const passwd *entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(app::UserConfigFolder(), QDir(QString::fromLocal8Bit(entry->pw_dir)).filePath(
                                           QStringLiteral(".config/larkspire-editor")));

    qputenv("HOME", home);
    if (!config.isNull())
        qputenv("XDG_CONFIG_HOME", config);
}

} // namespace
