#pragma once

// The byte format of the recovery record: a header, then entries that each
// say their length and end with a CRC-32, so a record cut off or damaged at
// any byte still gives back every whole entry before the damage.
//
// A snapshot entry holds the whole page (document name, caret, text, and
// whether that text equals the saved file); the entries after it are the
// changes made since, in order, and caret moves.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace app {

inline constexpr quint32 RecoveryRecordVersion = 1;
inline constexpr qsizetype RecoveryHeaderSize = 16;
// The largest entry a reader takes, its length and checksum included;
// larger lengths are taken for damage.
inline constexpr qint64 RecoveryLargestEntry = 4 + qint64(0x7fff0000) + 4;

QByteArray EncodeRecoveryHeader();

// An entry as the pieces it is written from, so that a large text goes to
// the file from where it is held, uncopied: `head`, then `text` as it is in
// memory, then `tail` (the checksum).
struct RecoveryEntry {
    QByteArray head;
    QStringView text;
    QByteArray tail;
    QByteArray joined() const;
};

// Texts are the editor's, lines ended with "\n" or with the paragraph
// separator U+2029 (its document's own form); both read back as "\n".
RecoveryEntry RecoverySnapshotEntry(const QString &documentName, QStringView text, int caret, bool saved);
RecoveryEntry RecoveryChangeEntry(int position, int removed, QStringView inserted, int newLength);
QByteArray EncodeRecoverySnapshot(const QString &documentName, QStringView text, int caret, bool saved);
QByteArray EncodeRecoveryChange(int position, int removed, QStringView inserted, int newLength);
QByteArray EncodeRecoveryCaret(int caret);
// The page is from here on the file `documentName` as it was just opened or
// saved (its size and modification time), with nothing unsaved. Changes
// that follow it start from that file's text until a snapshot comes.
QByteArray EncodeRecoverySaved(const QString &documentName, qint64 fileSize, qint64 modifiedMs);

struct RecoveredPage {
    enum Status {
        Empty, // a header and nothing after it, or no bytes at all
        Page,  // a page could be rebuilt from the whole entries
        // Not a record of this version, nothing whole in it, or changes
        // made to the text of a saved file that is no longer as it was.
        Unreadable,
    };
    Status status = Empty;
    QString documentName;
    QString text;
    // Where the caret was; after a change without a caret entry of its own,
    // just after the inserted text.
    int caret = 0;
    // The text differs from the file it was last saved to or opened from.
    bool unsaved = false;
    // False when entries after the last whole one were cut off or damaged.
    bool complete = true;
};

// Gives the text of the saved file a record refers to, or nothing when the
// file is no longer as it was (size and modification time).
using SavedTextLoader = std::function<std::optional<QString>(const QString &path, qint64 size, qint64 modifiedMs)>;

// Reads the record an entry at a time from where `record` stands to its end,
// so that memory holds the page and one entry, never the whole record.
RecoveredPage ReadRecoveryRecord(QIODevice &record, const SavedTextLoader &loadSaved = {});
RecoveredPage ReadRecoveryRecord(QByteArrayView bytes, const SavedTextLoader &loadSaved = {});

} // namespace app
