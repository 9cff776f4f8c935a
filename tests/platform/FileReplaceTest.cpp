#include "platform/FileReplace.h"
#include "platform/IniProfile.h"

#include "support/ProcessSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <string>
#include <utility>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class FileReplaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Reachable by the unprivileged user of the child processes.
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        path = folder.filePath(QStringLiteral("Settings.ini"));
    }

    QStringList folderEntries() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    QString path;
};

// A process killed while it writes leaves either the old or the new file,
// whole, and nothing else but, at most, its whole temporary: the temporary
// file has no name until it is complete, and is named just before the
// rename. A kill between the two leaves it for the next program's replace
// to remove (NextReplaceRemovesStaleTemporariesOnly).
TEST_F(FileReplaceTest, KilledWriterLeavesNoPartialOrStrayFile)
{
    const QByteArray filler = "[Foreign]\r\n" + QByteArray(8 << 20, 'z') + "\r\n";
    ASSERT_TRUE(writeAll(path, filler));
    const std::string settings = QFile::encodeName(path).toStdString();
    for (int trial = 0; trial < 6; ++trial) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (int value = 0;; value = 1 - value) {
                if (::write(ready[1], "w", 1) != 1)
                    ::_exit(1);
                platform::WritePrivateProfileString("Position", "Left", std::to_string(value), settings);
            }
        }
        ::close(ready[1]);
        // Wait until a few writes have begun, then kill at a different moment each trial.
        char mark = 0;
        for (int started = 0; started < 2 + trial; ++started)
            ASSERT_EQ(::read(ready[0], &mark, 1), 1);
        ::usleep(useconds_t(trial * 7000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);

        const auto whole = [](const QByteArray &bytes) {
            return bytes.endsWith("[Position]\r\nLeft=0\r\n") || bytes.endsWith("[Position]\r\nLeft=1\r\n");
        };
        QStringList strays = folderEntries();
        EXPECT_TRUE(strays.removeOne(QStringLiteral("Settings.ini"))) << "trial " << trial;
        EXPECT_LE(strays.size(), 1) << "trial " << trial;
        static const QRegularExpression temporary(QStringLiteral("^Settings\\.ini\\.[A-Za-z]{6}$"));
        for (const QString &stray : strays) {
            EXPECT_TRUE(temporary.match(stray).hasMatch()) << "trial " << trial << ": " << stray.toStdString();
            EXPECT_TRUE(whole(readAll(folder.filePath(stray)))) << "trial " << trial << ": " << stray.toStdString();
            QFile::remove(folder.filePath(stray));
        }
        const QByteArray contents = readAll(path);
        EXPECT_TRUE(contents == filler || whole(contents)) << "trial " << trial << ": " << contents.size() << " bytes";
    }
}

// A file the user may write, in a folder where they may not create files, is
// written in place.
TEST_F(FileReplaceTest, WritableFileInAnUnwritableFolderIsWrittenInPlace)
{
    ASSERT_TRUE(writeAll(path, "[Position]\r\nLeft=1\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
    const std::string settings = QFile::encodeName(path).toStdString();
    const int status = runUnprivileged([&] {
        if (!platform::WritePrivateProfileString("Position", "Left", "7", settings))
            return 1;
        return platform::ReplaceFileContents(path + QStringLiteral(".new"), "x").ok() ? 2 : 0;
    });
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    ASSERT_NE(status, 125) << "could not switch to an unprivileged user";
    EXPECT_EQ(status, 0) << "1: the settings were not written; 2: a new file appeared in the folder";
    EXPECT_EQ(readAll(path), QByteArray("[Position]\r\nLeft=7\r\n"));
}

// Replacing a member's file as root keeps it the member's.
TEST_F(FileReplaceTest, ReplacedFileKeepsItsOwnerGroupAndPermissions)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file away";
    const QByteArray native = QFile::encodeName(path);
    ASSERT_TRUE(writeAll(path, "[Position]\r\nLeft=1\r\n"));
    ASSERT_EQ(::chown(native.constData(), UnprivilegedUser, UnprivilegedUser), 0);
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);

    ASSERT_TRUE(platform::WritePrivateProfileString("Position", "Left", "2", native.toStdString()));
    ASSERT_TRUE(platform::ReplaceFileContents(path, "[Position]\r\nLeft=3\r\n").ok());

    struct stat info {};
    ASSERT_EQ(::stat(native.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, UnprivilegedUser);
    EXPECT_EQ(info.st_gid, UnprivilegedUser);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(readAll(path), QByteArray("[Position]\r\nLeft=3\r\n"));
}

// What a replace killed at the moment of its rename leaves is removed at the
// next replace of that file: only names of our own pattern, and only those
// written before this process started.
TEST_F(FileReplaceTest, NextReplaceRemovesStaleTemporariesOnly)
{
    struct Entry {
        const char *name;
        bool stale;
        bool removed;
    };
    // clang-format off
    const Entry entries[] = {
        {"Settings.ini.NuPNay", true, true},
        {"Settings.ini.abcdef", true, true},
        {"Settings.ini.AbCdEf", false, false},  // another program's replace, still running
        {"Settings.ini.abc123", true, false},
        {"Settings.ini.abcdefg", true, false},
        {"Settings.ini.abcde", true, false},
        {"Settings.ini~", true, false},
        {"Settings.ini.bak", true, false},
        {"settings.ini.abcdef", true, false},
        {"Other.ini.abcdef", true, false},
        {".Settings.ini.abcdef", true, false},
    };
    // clang-format on
    QStringList expected{QStringLiteral("Settings.ini")};
    for (const Entry &entry : entries) {
        const QString entryPath = folder.filePath(QString::fromLatin1(entry.name));
        ASSERT_TRUE(writeAll(entryPath, "[Position]\r\nLeft="));
        if (entry.stale) {
            QFile file(entryPath);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                         QFileDevice::FileModificationTime));
        }
        if (!entry.removed)
            expected << QString::fromLatin1(entry.name);
    }
    // A folder of a matching name is no file of ours.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Settings.ini.Folder")));
    expected << QStringLiteral("Settings.ini.Folder");

    ASSERT_TRUE(platform::ReplaceFileContents(path, "[Position]\r\nLeft=1\r\n").ok());
    expected.sort();
    QStringList left = folderEntries();
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readAll(path), QByteArray("[Position]\r\nLeft=1\r\n"));
}

// The folder is synced after the new file has taken the old one's place, so
// the new name is on disk too; through a link, the folder of the file linked to.
TEST_F(FileReplaceTest, FolderIsSyncedAfterTheRename)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("page.lrk"));
    ASSERT_TRUE(writeAll(target, "old"));
    const QString link = folder.filePath(QStringLiteral("link.lrk"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(writeAll(path, "old"));

    const std::pair<QString, QString> cases[] = {
        {path, QDir(folder.path()).canonicalPath()},
        {folder.filePath(QStringLiteral("new.lrk")), QDir(folder.path()).canonicalPath()},
        {link, QDir(elsewhere.path()).canonicalPath()},
    };
    for (const auto &[written, syncedFolder] : cases) {
        SCOPED_TRACE(written.toStdString());
        QStringList synced;
        QByteArray contentsWhenSynced;
        platform::SetFolderSyncedObserver([&](const QString &folderPath) {
            synced << folderPath;
            contentsWhenSynced = readAll(written);
        });
        ASSERT_TRUE(platform::ReplaceFileContents(written, "new").ok());
        platform::SetFolderSyncedObserver({});
        EXPECT_EQ(synced, QStringList{syncedFolder});
        EXPECT_EQ(contentsWhenSynced, QByteArray("new"));
    }
}

} // namespace
