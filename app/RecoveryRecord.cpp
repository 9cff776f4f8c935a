#include "app/RecoveryRecord.h"

#include <QBuffer>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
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
constexpr quint32 MaxBodyLength = quint32(RecoveryLargestEntry - EntryOverhead);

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

const quint32 InitialChecksum = quint32(crc32(0L, Z_NULL, 0));

quint32 checksum(QByteArrayView data, quint32 crc = InitialChecksum)
{
    // zlib gives its initial value for a null buffer, not the running one.
    if (data.isEmpty())
        return crc;
    // zlib takes at most 4 GB at a time; bodies are far smaller.
    return quint32(crc32(crc, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
}

// The bytes of a record as its reader takes them, an entry's fields at a
// time, each counted into the entry's checksum as it is read.
class EntrySource
{
public:
    explicit EntrySource(QIODevice &device)
        : m_device(device)
        , m_left(std::max<qint64>(0, device.size() - device.pos()))
    {
    }

    qint64 left() const { return m_left; }
    void startEntry() { m_checksum = InitialChecksum; }

    bool take(char *to, qint64 size)
    {
        if (size > m_left)
            return false;
        while (size > 0) {
            const qint64 piece = std::min<qint64>(size, 1 << 20);
            if (m_device.read(to, piece) != piece) {
                m_left = 0;
                return false;
            }
            m_checksum = checksum(QByteArrayView(to, piece), m_checksum);
            to += piece;
            size -= piece;
            m_left -= piece;
        }
        return true;
    }

    template <typename T>
    bool take(T &value)
    {
        return take(reinterpret_cast<char *>(&value), qint64(sizeof value));
    }

    // Text is read straight into the string that keeps it.
    bool takeText(QString &text, qint64 bytes)
    {
        text = QString(qsizetype(bytes / qint64(sizeof(QChar))), Qt::Uninitialized);
        if (!take(reinterpret_cast<char *>(text.data()), bytes))
            return false;
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return true;
    }

    // The entry's own checksum matches the bytes taken since startEntry().
    bool endEntry()
    {
        const quint32 counted = m_checksum;
        quint32 stored = 0;
        return take(stored) && stored == counted;
    }

private:
    QIODevice &m_device;
    qint64 m_left;
    quint32 m_checksum = InitialChecksum;
};

RecoveredPage unreadable()
{
    RecoveredPage page;
    page.status = RecoveredPage::Unreadable;
    return page;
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
    const RecoveryEntry caretEntry = entry(CaretEntry, QStringView(),
                                           [&](QByteArray &out) { append(out, qint32(caret)); });
    return caretEntry.joined();
}

RecoveredPage ReadRecoveryRecord(QIODevice &record, const SavedTextLoader &loadSaved)
{
    RecoveredPage page;
    EntrySource source(record);
    if (source.left() == 0)
        return page;
    const QByteArray header = EncodeRecoveryHeader();
    QByteArray head(qsizetype(std::min<qint64>(source.left(), RecoveryHeaderSize)), Qt::Uninitialized);
    const bool headerSoFar = source.take(head.data(), head.size()) && head == QByteArrayView(header).first(head.size());
    if (!headerSoFar || head.size() < RecoveryHeaderSize) {
        // A header cut short is a record killed as it was made.
        page.status = headerSoFar ? RecoveredPage::Empty : RecoveredPage::Unreadable;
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
    // Changes typed into a saved file's text that is no longer to be had
    // cannot be placed: unless a later save or snapshot holds them, the
    // record is not one with nothing unsaved.
    bool unplaced = false;
    while (source.left() > 0) {
        page.complete = false;
        source.startEntry();
        quint32 bodyLength = 0;
        quint8 type = 0;
        if (source.left() < EntryOverhead + 1 || !source.take(bodyLength) || bodyLength == 0
            || bodyLength > MaxBodyLength || qint64(bodyLength) + 4 > source.left() || !source.take(type))
            break;
        const qint64 payloadSize = qint64(bodyLength) - 1;
        if (type == SnapshotEntry) {
            quint8 saved = 0;
            qint32 caret = 0;
            quint32 nameChars = 0;
            if (payloadSize < 9 || !source.take(saved) || !source.take(caret) || !source.take(nameChars))
                break;
            const qint64 textBytes = payloadSize - 9 - qint64(nameChars) * 2;
            QString name;
            QString text;
            if (textBytes < 0 || textBytes % 2 != 0 || !source.takeText(name, qint64(nameChars) * 2)
                || !source.takeText(text, textBytes) || !source.endEntry())
                break;
            page.unsaved = saved == 0;
            page.caret = caret;
            page.documentName = std::move(name);
            page.text = std::move(text);
            haveSnapshot = true;
            savedBase.reset();
            unplaced = false;
        } else if (type == SavedEntry) {
            qint64 size = 0;
            qint64 modifiedMs = 0;
            QString path;
            if (!haveSnapshot || payloadSize < 16 || (payloadSize - 16) % 2 != 0 || !source.take(size)
                || !source.take(modifiedMs) || !source.takeText(path, payloadSize - 16) || !source.endEntry())
                break;
            savedBase = SavedFile{path, size, modifiedMs};
            page.documentName = path;
            page.text.clear();
            page.unsaved = false;
            unplaced = false;
        } else if (type == ChangeEntry) {
            quint32 position = 0;
            quint32 removed = 0;
            quint32 newLength = 0;
            QString inserted;
            if (!haveSnapshot || payloadSize < 12 || (payloadSize - 12) % 2 != 0 || !source.take(position)
                || !source.take(removed) || !source.take(newLength) || !source.takeText(inserted, payloadSize - 12)
                || !source.endEntry())
                break;
            const bool onFile = bool(savedBase);
            if (savedBase) {
                std::optional<QString> text;
                if (loadSaved)
                    text = loadSaved(savedBase->path, savedBase->size, savedBase->modifiedMs);
                savedBase.reset();
                unplaced = !text;
                if (text)
                    page.text = std::move(*text);
            }
            const bool fits = position <= quint32(page.text.size()) && removed <= quint32(page.text.size()) - position
                           && qsizetype(newLength) == page.text.size() - qsizetype(removed) + inserted.size();
            // Not the text the first change after a save was made to: the
            // file holds other text of the same size and time.
            if (onFile && !fits)
                unplaced = true;
            if (!unplaced) {
                if (!fits)
                    break;
                page.text.replace(qsizetype(position), qsizetype(removed), inserted);
                page.caret = int(position) + int(inserted.size());
                page.unsaved = true;
            }
        } else if (type == CaretEntry) {
            qint32 caret = 0;
            if (payloadSize != 4 || !source.take(caret) || !source.endEntry())
                break;
            page.caret = caret;
        } else {
            break;
        }
        page.complete = true;
    }
    if (unplaced)
        return unreadable();
    if (haveSnapshot) {
        page.status = RecoveredPage::Page;
        page.caret = qBound(0, page.caret, int(page.text.size()));
    } else {
        // Bytes after the header that hold no whole page.
        page.status = page.complete ? RecoveredPage::Empty : RecoveredPage::Unreadable;
    }
    return page;
}

RecoveredPage ReadRecoveryRecord(QByteArrayView bytes, const SavedTextLoader &loadSaved)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadRecoveryRecord(buffer, loadSaved);
}

} // namespace app
