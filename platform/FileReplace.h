#pragma once

// Replacing a whole file so that neither a failure nor a killed process ever
// leaves a partial file or a stray temporary one behind.

#include <QString>

#include <functional>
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
//
// Before writing, it removes the stale temporary files of earlier replaces of
// the same file (RemoveStaleTemporaries); after the new file takes the old
// one's place, the folder is synced too, so that the new name survives a
// power cut.
FileReplaceResult ReplaceFileContents(const QString &path, std::string_view bytes);

// Removes what a replace of the file at `path` leaves beside it when the
// process is killed in the middle of it: files named as the file followed by
// "." and six letters ("page.lrk.AbCdEf"), last written before this process
// started, so that a replace still running in another program is left alone.
// Returns how many were removed.
int RemoveStaleTemporaries(const QString &path);

// Called with the folder each time ReplaceFileContents has synced it; for tests.
void SetFolderSyncedObserver(std::function<void(const QString &folder)> observer);

} // namespace platform
