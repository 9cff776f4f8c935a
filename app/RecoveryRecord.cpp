/*
 * Encodes the entries of a recovery record and replays a whole record into the page it describes.
 * Every entry is built by entry(), which keeps fields, text and checksum in separate parts, so
 * that a caller can write a large text without joining them first. ReadRecoveryRecord() checks the
 * header, applies the entries in the order they were written and stops at the first one it cannot
 * accept, keeping the page as built so far. The field layout is spelled out on both sides, so a
 * change to an encoder needs the same change in the reader.
 */
#include "app/RecoveryRecord.h"

#include <QtEndian>

#include <zlib.h>

#include <cstring>

namespace app {

// Numbers and text are kept in the host's byte order: a record is read back
// only on the machine that wrote it.
namespace {

constexpr char Magic[8] = {'L', 'R', 'K', 'R', 'E', 'C', 'O', 'V'};

// These values are stored in the record, so renumbering them would make existing records read
// wrongly.
enum EntryType : quint8 {
    SnapshotEntry = 1,
    ChangeEntry = 2,
    CaretEntry = 3,
    SavedEntry = 4,
};

// An entry: body length, body (type byte and payload), CRC-32 of both.
constexpr qsizetype EntryOverhead = 4 + 4;
// Larger bodies are taken for damage rather than allocated.
constexpr quint32 MaxBodyLength = 0x7fff0000u;

// The width written is that of T, so callers cast each value to the exact type the reader takes
// back.
template <typename T>
void append(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void appendText(QByteArray &out, QStringView text)
{
    out.append(reinterpret_cast<const char *>(text.data()), text.size() * qsizetype(sizeof(QChar)));
}

QByteArrayView bytesOf(QStringView text)
{
    return QByteArrayView(reinterpret_cast<const char *>(text.data()), text.size() * qsizetype(sizeof(QChar)));
}

// Copied rather than read through a cast pointer, because fields are not aligned: a payload starts
// 5 bytes into its entry.
template <typename T>
T read(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// `bytes` must be even, which the reader checks first. One U+2029 becomes one "\n", so the length
// stays the same and the positions in later change entries still fit.
QString readText(const char *at, qsizetype bytes)
{
    QString text(bytes / qsizetype(sizeof(QChar)), Qt::Uninitialized);
    std::memcpy(text.data(), at, size_t(text.size()) * sizeof(QChar));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// Passing an earlier result as `crc` continues it, so head and text summed in turn give the same
// value as one pass over both.
quint32 checksum(QByteArrayView data, quint32 crc = quint32(crc32(0L, Z_NULL, 0)))
{
    // zlib gives its initial value for a null buffer, not the running one.
    if (data.isEmpty())
        return crc;
    // zlib takes at most 4 GB at a time; bodies are far smaller.
    return quint32(crc32(crc, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
}

// The entry's head holds its length, type and fields before the text.
RecoveryEntry entry(EntryType type, QStringView text, const auto &writeFields)
{
    RecoveryEntry out;
    // Holds the place of the length, which is known only after the fields are written.
    append(out.head, quint32(0));
    append(out.head, quint8(type));
    writeFields(out.head);
    // The 4 length bytes do not count themselves. Inserting "ab" gives a head of 4 + 1 + 12 = 17
    // bytes and 4 bytes of text, so the length is 17 - 4 + 4 = 17 and the whole entry takes 25
    // bytes.
    const quint32 bodyLength = quint32(out.head.size() - 4 + bytesOf(text).size());
    std::memcpy(out.head.data(), &bodyLength, sizeof bodyLength);
    out.text = text;
    // Summed after the length is filled in, since the reader's checksum covers the length too.
    append(out.tail, checksum(bytesOf(text), checksum(out.head)));
    return out;
}

} // namespace

QByteArray EncodeRecoveryHeader()
{
    QByteArray out(Magic, sizeof Magic);
    append(out, RecoveryRecordVersion);
    append(out, quint32(0));
    return out;
}

// Gives the same bytes as writing head, text and tail one after another, so the reader need not
// know which way was used.
QByteArray RecoveryEntry::joined() const
{
    QByteArray out = head;
    out.append(bytesOf(text));
    out.append(tail);
    return out;
}

RecoveryEntry RecoverySnapshotEntry(const QString &documentName, QStringView text, int caret, bool saved)
{
    return entry(SnapshotEntry, text, [&](QByteArray &out) {
        // The fixed fields take 1 + 4 + 4 = 9 bytes, the least payload the reader accepts. The
        // name's length is stored because name and text follow each other with nothing between
        // them.
        append(out, quint8(saved ? 1 : 0));
        append(out, qint32(caret));
        append(out, quint32(documentName.size()));
        appendText(out, documentName);
    });
}

RecoveryEntry RecoveryChangeEntry(int position, int removed, QStringView inserted, int newLength)
{
    return entry(ChangeEntry, inserted, [&](QByteArray &out) {
        append(out, quint32(position));
        append(out, quint32(removed));
        // Lets the reader check that its replayed text has the same length as the editor's had.
        append(out, quint32(newLength));
    });
}

QByteArray EncodeRecoverySnapshot(const QString &documentName, QStringView text, int caret, bool saved)
{
    return RecoverySnapshotEntry(documentName, text, caret, saved).joined();
}

QByteArray EncodeRecoveryChange(int position, int removed, QStringView inserted, int newLength)
{
    return RecoveryChangeEntry(position, removed, inserted, newLength).joined();
}

// The page's text is left out: size and time let the loader tell whether the file still is the one
// saved. The name goes where other entries have their text, so its length follows from the
// entry's.
QByteArray EncodeRecoverySaved(const QString &documentName, qint64 fileSize, qint64 modifiedMs)
{
    const RecoveryEntry saved = entry(SavedEntry, QStringView(documentName), [&](QByteArray &out) {
        append(out, qint64(fileSize));
        append(out, qint64(modifiedMs));
    });
    return saved.joined();
}

QByteArray EncodeRecoveryCaret(int caret)
{
    const RecoveryEntry caretEntry = entry(CaretEntry, QStringView(), [&](QByteArray &out) { append(out, qint32(caret)); });
    return caretEntry.joined();
}

RecoveredPage ReadRecoveryRecord(QByteArrayView bytes, const SavedTextLoader &loadSaved)
{
    RecoveredPage page;
    if (bytes.isEmpty())
        return page;
    const QByteArray header = EncodeRecoveryHeader();
    if (bytes.size() < RecoveryHeaderSize || std::memcmp(bytes.data(), header.constData(), RecoveryHeaderSize) != 0) {
        // A header cut short is a record killed as it was made.
        const bool torn = bytes.size() < RecoveryHeaderSize
                       && std::memcmp(bytes.data(), header.constData(), size_t(bytes.size())) == 0;
        page.status = torn ? RecoveredPage::Empty : RecoveredPage::Unreadable;
        return page;
    }

    bool haveSnapshot = false;
    // After a saved entry the text is the file's, read only if a change
    // follows.
    struct SavedFile {
        QString path;
        qint64 size;
        qint64 modifiedMs;
    };
    std::optional<SavedFile> savedBase;
    qsizetype at = RecoveryHeaderSize;
    const char *data = bytes.data();
    while (at < bytes.size()) {
        // Stays false when any check below breaks out of the loop, and is set again only once an
        // entry has been applied in full.
        page.complete = false;
        if (bytes.size() - at < EntryOverhead + 1)
            break;
        const quint32 bodyLength = read<quint32>(data + at);
        // The length is checked against the bytes left before anything is read through it, as an
        // entry cut short may claim more than is there.
        if (bodyLength == 0 || bodyLength > MaxBodyLength || qsizetype(bodyLength) > bytes.size() - at - EntryOverhead)
            break;
        const char *body = data + at + 4;
        if (read<quint32>(body + bodyLength) != checksum(QByteArrayView(data + at, 4 + qsizetype(bodyLength))))
            break;
        const char *payload = body + 1;
        const qsizetype payloadSize = qsizetype(bodyLength) - 1;
        const auto type = quint8(body[0]);
        if (type == SnapshotEntry) {
            if (payloadSize < 9)
                break;
            const quint32 nameChars = read<quint32>(payload + 5);
            // With a name of 5 characters and a text of 2, the payload is 23 bytes and 23 - 9 - 10
            // leaves 4 for the text. A negative or odd rest means the fields do not fit together.
            const qsizetype textBytes = payloadSize - 9 - qsizetype(nameChars) * 2;
            if (nameChars > quint32(payloadSize) || textBytes < 0 || textBytes % 2 != 0)
                break;
            page.unsaved = payload[0] == 0;
            page.caret = read<qint32>(payload + 1);
            page.documentName = readText(payload + 9, qsizetype(nameChars) * 2);
            page.text = readText(payload + 9 + nameChars * 2, textBytes);
            haveSnapshot = true;
            // A snapshot brings its own text, so a file named by an earlier saved entry no longer
            // matters.
            savedBase.reset();
        } else if (type == SavedEntry) {
            if (!haveSnapshot || payloadSize < 16 || (payloadSize - 16) % 2 != 0)
                break;
            savedBase = SavedFile{readText(payload + 16, payloadSize - 16), read<qint64>(payload),
                                  read<qint64>(payload + 8)};
            page.documentName = savedBase->path;
            page.text.clear();
            page.unsaved = false;
        } else if (type == ChangeEntry) {
            if (!haveSnapshot || payloadSize < 12 || (payloadSize - 12) % 2 != 0)
                break;
            if (savedBase) {
                std::optional<QString> text;
                if (loadSaved)
                    text = loadSaved(savedBase->path, savedBase->size, savedBase->modifiedMs);
                // Positions in the change count in the saved text. Without it neither this entry
                // nor later ones can be applied, and the page stays as the saved entry left it.
                if (!text)
                    break;
                page.text = *text;
                savedBase.reset();
            }
            const quint32 position = read<quint32>(payload);
            const quint32 removed = read<quint32>(payload + 4);
            const quint32 newLength = read<quint32>(payload + 8);
            const QString inserted = readText(payload + 12, payloadSize - 12);
            // Position is tested first so that the unsigned subtraction cannot wrap. In a text of
            // 10, position 8 with 3 removed fails, as 3 > 2; removing 2 and inserting 3 must give
            // a new length of 11.
            if (position > quint32(page.text.size()) || removed > quint32(page.text.size()) - position
                || qsizetype(newLength) != page.text.size() - qsizetype(removed) + inserted.size())
                break;
            page.text.replace(qsizetype(position), qsizetype(removed), inserted);
            // The journal assumes the same caret after a change and writes a caret entry only when
            // it differs, so the two must agree.
            page.caret = int(position) + int(inserted.size());
            page.unsaved = true;
        } else if (type == CaretEntry) {
            if (payloadSize != 4)
                break;
            page.caret = read<qint32>(payload);
        } else {
            break;
        }
        at += EntryOverhead + qsizetype(bodyLength);
        page.complete = true;
    }
    if (haveSnapshot) {
        page.status = RecoveredPage::Page;
        // The stored caret may lie outside the text, as after a saved entry with no change
        // following, where the text is empty and the caret becomes 0.
        page.caret = qBound(0, page.caret, int(page.text.size()));
    } else {
        // Bytes after the header that hold no whole page.
        page.status = at < bytes.size() ? RecoveredPage::Unreadable : RecoveredPage::Empty;
    }
    return page;
}

} // namespace app
