#pragma once

// Reading and writing page documents: Windows-1251 bytes, CR LF breaks.

#include <QString>

#include <string_view>

namespace app {

// The editor's text from the file at `path`; every line break becomes one
// break and the text ends at the first NUL. Throws std::runtime_error with
// the message for the error box when the file cannot be read.
QString ReadDocument(const QString &path);

// The editor's text from a document file's bytes, as ReadDocument gives it.
QString DecodeDocumentText(std::string_view fileBytes);

// Writes `text` with CR LF breaks, byte for byte. The old file is replaced
// only once the new one is completely written. Throws std::runtime_error.
void WriteDocument(const QString &path, const QString &text);

// The system's reason without trailing blanks, line breaks and periods.
QString failureReason(const QString &reason);

} // namespace app
