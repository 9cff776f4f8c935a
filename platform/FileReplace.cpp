#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <chrono>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Taken while the program loads, before anything it runs could start a replace.
const auto processStart = std::chrono::system_clock::now();

std::function<void(const QString &)> &folderSyncedObserver()
{
    static std::function<void(const QString &)> observer;
    return observer;
}

// The file behind a link, for that is the one QSaveFile replaces.
QString replacedFile(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    return target.isEmpty() ? QFileInfo(path).absoluteFilePath() : target;
}

void syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (synced && folderSyncedObserver())
        folderSyncedObserver()(folder);
}

} // namespace

int RemoveStaleTemporaries(const QString &path)
{
    const QFileInfo file(replacedFile(path));
    // QSaveFile names its temporary file after the file, with six random letters.
    const QRegularExpression ours(QRegularExpression::anchoredPattern(QRegularExpression::escape(file.fileName())
                                                                      + QStringLiteral("\\.[A-Za-z]{6}")));
    const auto startNanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(processStart.time_since_epoch()).count();
    int removed = 0;
    const QDir folder = file.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray native = QFile::encodeName(folder.filePath(name));
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const auto written = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        if (written < startNanoseconds && ::unlink(native.constData()) == 0)
            ++removed;
    }
    return removed;
}

void SetFolderSyncedObserver(std::function<void(const QString &folder)> observer)
{
    folderSyncedObserver() = std::move(observer);
}

FileReplaceResult ReplaceFileContents(const QString &path, std::string_view bytes)
{
    RemoveStaleTemporaries(path);

    struct stat original {};
    const bool existed = ::stat(QFile::encodeName(path).constData(), &original) == 0;

    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return {FileReplaceResult::NotCreated, file.errorString()};
    // Only a privileged process may give a file away; for anyone else the
    // file is theirs already, or stays as the system makes it.
    if (existed && ::fchown(file.handle(), original.st_uid, original.st_gid) != 0) {
    }
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit())
        return {FileReplaceResult::NotWritten, file.errorString()};
    // The rename is only an entry in the folder: without this, a power cut
    // soon after could bring the old file back.
    syncFolder(QFileInfo(replacedFile(path)).absolutePath());
    return {};
}

} // namespace platform
