#include "app/Documents.h"

#include "app/DocumentFormat.h"
#include "platform/Cp1251Text.h"
#include "platform/FileReplace.h"

#include "markup/Cp1251.h"

#include <QFile>
#include <QFileInfo>

#include <array>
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
    while (!trimmed.isEmpty() && (trimmed.back().isSpace() || trimmed.back() == QLatin1Char('.')))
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
    return DecodeDocumentText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

QString DecodeDocumentText(std::string_view fileBytes)
{
    // The text ends at the first NUL; CR LF, a lone CR and a lone LF each
    // become the editor's break. One pass into the final string, as a large
    // page would otherwise be copied several times over.
    static const std::array<char16_t, 256> characters = [] {
        std::array<char16_t, 256> table{};
        for (int byte = 0; byte < 256; ++byte) {
            const char ch = char(byte);
            const std::u16string decoded = markup::DecodeCp1251(std::string_view(&ch, 1));
            table[std::size_t(byte)] = decoded.empty() ? u'?' : decoded.front();
        }
        return table;
    }();
    fileBytes = fileBytes.substr(0, fileBytes.find('\0'));
    QString text(qsizetype(fileBytes.size()), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    char16_t *const begin = out;
    for (std::size_t i = 0; i < fileBytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(fileBytes[i]);
        if (byte == '\r') {
            if (i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
                ++i;
            *out++ = u'\n';
        } else {
            *out++ = characters[byte];
        }
    }
    text.truncate(out - begin);
    return text;
}

void WriteDocument(const QString &path, const QString &text)
{
    const QFileInfo info(path);
    // A file without any write permission is read-only even to root, who
    // could otherwise replace it through the folder.
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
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
