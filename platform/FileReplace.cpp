#include "platform/FileReplace.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileReplaceResult ReplaceFileContents(const QString &path, std::string_view bytes)
{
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
    return {};
}

} // namespace platform
