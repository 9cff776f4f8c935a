#include "app/Documents.h"

#include "app/DocumentFormat.h"
#include "platform/Cp1251Text.h"
#include "platform/FileReplace.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace app {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString cannotCreate(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, failureReason(reason));
}

} // namespace

QString failureReason(const QString &reason)
{
    QString trimmed = reason;
    while (!trimmed.isEmpty()
           && (trimmed.back().isSpace() || trimmed.back() == QLatin1Char('.')))
        trimmed.chop(1);
    return trimmed;
}

QString ReadDocument(const QString &path)
{
    const auto cannotOpen = [&](const QString &reason) {
        fail(QStringLiteral("Cannot open file \"%1\". %2").arg(path, failureReason(reason)));
    };
    // Only regular files are read: a FIFO would block the window until some
    // process writes to it, and a device may never end.
    const QFileInfo info(path);
    if (info.isDir())
        cannotOpen(QStringLiteral("Is a directory"));
    if (info.exists() && !info.isFile())
        cannotOpen(QStringLiteral("Not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        cannotOpen(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        cannotOpen(file.errorString());
    const std::string text = DocumentTextFromFile(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    QString decoded = platform::fromCp1251(text);
    // Every CR in the text is the first half of a CR LF: dropping them all
    // leaves the editor's breaks, in one pass.
    decoded.remove(QLatin1Char('\r'));
    return decoded;
}

void WriteDocument(const QString &path, const QString &text)
{
    const QFileInfo info(path);
    // A file without any write permission is read-only even to root, who
    // could otherwise replace it through the folder.
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
        | QFileDevice::WriteOther;
    if (info.exists() && !(info.permissions() & anyWrite))
        fail(cannotCreate(path, QStringLiteral("Permission denied")));
    if (info.isDir())
        fail(cannotCreate(path, QStringLiteral("Is a directory")));
    if (info.exists() && !info.isFile())
        fail(cannotCreate(path, QStringLiteral("Not a regular file")));

    QString withBreaks = text;
    withBreaks.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const std::string bytes = DocumentFileFromText(platform::toCp1251(withBreaks));

    const platform::FileReplaceResult result = platform::ReplaceFileContents(path, bytes);
    if (result.status == platform::FileReplaceResult::NotCreated)
        fail(cannotCreate(path, result.reason));
    if (!result.ok())
        fail(QStringLiteral("Stream write error"));
}

} // namespace app
