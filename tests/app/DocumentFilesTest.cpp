/*
 * Tests how documents are decoded, read and written, without a window. The decoding test works on
 * bytes in memory, the others on paths, mostly in a temporary folder. Failures arrive as
 * std::runtime_error, and failureOf turns them into text so that a case can compare the whole
 * message. The permission tests set mode or owner with system calls, save with WriteDocument and
 * read the file back.
 */
#include "app/DocumentFormat.h"
#include "app/Documents.h"
#include "platform/Cp1251Text.h"

#include "support/ProcessSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include <sys/stat.h>

namespace {

// An empty result means that nothing was thrown. Exceptions of other types are not caught here and
// fail the test.
QString failureOf(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::runtime_error &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Only regular files are read: a FIFO would block until another process
// writes to it, and a device such as /dev/zero never ends.
// Reading decodes in one pass what the file format's break rules and the
// Windows-1251 decoding give step by step.
TEST(DocumentFilesTest, DecodingInOnePassMatchesTheStepByStepReading)
{
    using namespace std::string_literals;
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte)
        everyByte += char(byte);
    // The cases cover no text, single, paired and reversed breaks, a CR at the very end, and high
    // bytes. The s suffix keeps what follows the NUL in "cut\0after", which a plain literal would
    // lose.
    const std::string files[] = {"",
                                 "abc",
                                 "a\r\nb",
                                 "a\nb",
                                 "a\rb",
                                 "a\n\rb",
                                 "a\r\r\nb",
                                 "\r",
                                 "a\r",
                                 "\xcf\xf0\xe8\r\n\x98\xad\xa0",
                                 "cut\0after\r\n"s,
                                 everyByte,
                                 everyByte + "\r\n" + everyByte};
    for (const std::string &file : files) {
        QString stepByStep = platform::fromCp1251(app::DocumentTextFromFile(file));
        stepByStep.remove(QLatin1Char('\r'));
        EXPECT_EQ(app::DecodeDocumentText(file), stepByStep) << file.size() << " bytes";
    }
}

TEST(DocumentFilesTest, OpenRefusesAnythingButARegularFile)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe.lrk"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {fifo, QStringLiteral("Not a regular file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("Not a regular file")},
        {folder.path(), QStringLiteral("Is a directory")},
    };
    for (const auto &[path, reason] : cases) {
        EXPECT_EQ(failureOf([&] { app::ReadDocument(path); }),
                  QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason))
            << path.toStdString();
    }
    EXPECT_EQ(failureOf([&] { app::WriteDocument(fifo, QStringLiteral("text")); }),
              QStringLiteral("Cannot create file \"%1\". Not a regular file").arg(fifo));
}

TEST(DocumentFilesTest, WritableDocumentInAnUnwritableFolderIsSaved)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.lrk"));
    app::WriteDocument(path, QStringLiteral("old"));
    // Everyone may write the file, but the folder takes no new entries. A save that depends on a
    // temporary file beside the target cannot work here for an unprivileged user.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
    const int status = runUnprivileged([&] {
        return failureOf([&] { app::WriteDocument(path, QStringLiteral("первая\nвторая")); }).isEmpty() ? 0 : 1;
    });
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    // The folder's mode is put back before this assertion, which returns on failure; otherwise an
    // ordinary user could not remove the temporary folder's contents.
    ASSERT_NE(status, 125) << "could not switch to an unprivileged user";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(app::ReadDocument(path), QStringLiteral("первая\nвторая"));
}

TEST(DocumentFilesTest, SavingAsRootKeepsTheMembersOwnership)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file away";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.lrk"));
    const QByteArray native = QFile::encodeName(path);
    app::WriteDocument(path, QStringLiteral("old"));
    // The file now belongs to another user. A save that put a new file of root's in its place
    // would change the owner, so owner, group and mode are all compared afterwards.
    ASSERT_EQ(::chown(native.constData(), UnprivilegedUser, UnprivilegedUser), 0);
    ASSERT_EQ(::chmod(native.constData(), 0604), 0);
    app::WriteDocument(path, QStringLiteral("new"));
    struct stat info {};
    ASSERT_EQ(::stat(native.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, UnprivilegedUser);
    EXPECT_EQ(info.st_gid, UnprivilegedUser);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(app::ReadDocument(path), QStringLiteral("new"));
}

} // namespace
