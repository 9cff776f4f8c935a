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

namespace app {

inline constexpr quint32 RecoveryRecordVersion = 1;
inline constexpr qsizetype RecoveryHeaderSize = 16;

QByteArray EncodeRecoveryHeader();

// `text` and `inserted` are the editor's text with "\n" between lines.
QByteArray EncodeRecoverySnapshot(const QString &documentName, const QString &text, int caret, bool saved);
QByteArray EncodeRecoveryChange(int position, int removed, const QString &inserted, int newLength);
QByteArray EncodeRecoveryCaret(int caret);

struct RecoveredPage {
    enum Status {
        Empty,      // a header and nothing after it, or no bytes at all
        Page,       // a page could be rebuilt from the whole entries
        Unreadable, // not a record of this version, or nothing whole in it
    };
    Status status = Empty;
    QString documentName;
    QString text;
    int caret = 0;
    // The text differs from the file it was last saved to or opened from.
    bool unsaved = false;
    // False when entries after the last whole one were cut off or damaged.
    bool complete = true;
};

RecoveredPage ReadRecoveryRecord(QByteArrayView bytes);

} // namespace app
