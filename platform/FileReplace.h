#pragma once

// Replacing a whole file so that neither a failure nor a killed process ever
// leaves a partial file or a stray temporary one behind.

#include <QString>

#include <string_view>

namespace platform {

struct FileReplaceResult {
    enum Status { Replaced, NotCreated, NotWritten };

    Status status = Replaced;
    // The system's reason when the file could not be created.
    QString reason;

    bool ok() const { return status == Replaced; }
};

// Writes `bytes` as the whole contents of the file at `path`. They go to an
// unnamed temporary file in the same folder that takes the file's place only
// once everything is written and synced. The file keeps its permissions, and
// its owner and group where the process may give them. When the folder
// admits no new file but the file itself may be written, it is written in
// place instead.
FileReplaceResult ReplaceFileContents(const QString &path, std::string_view bytes);

} // namespace platform
