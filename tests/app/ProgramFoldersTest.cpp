#include "app/ProgramFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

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
    bool programFolderWritable;
    bool settingsBeside;
    bool installed;
};

// The settings stay beside the executable when it runs from a writable
// folder of its own; an installed tree or a read-only folder keeps them in
// the user's configuration folder.
TEST(ProgramFoldersTest, SettingsFileAndBrowserLibraryFollowTheProgramFolder)
{
    const FolderCase cases[] = {
        {"build folder", true, false, true, true, false},
        {"read-only copy", true, false, false, false, false},
        {"installed tree", false, true, true, false, true},
        {"read-only installed tree", false, true, false, false, true},
        {"folder without the library", false, false, true, true, false},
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

} // namespace
