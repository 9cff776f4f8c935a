#include "app/RecoveryJournal.h"

#include "app/Documents.h"
#include "app/ProgramFolders.h"
#include "editor/ColoringEditor.h"
#include "platform/WorkerPriority.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <new>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

RecoveryFileCalls DefaultCalls{&::write, &::fdatasync};
std::atomic<ssize_t (*)(int, const void *, size_t)> CallWrite{&::write};
std::atomic<int (*)(int)> CallSync{&::fdatasync};

// A change larger than this is recorded as the whole page instead.
constexpr int LargeChange = 1 << 20;
// A new generation starts when the record outgrows twice its snapshot by this.
constexpr qint64 GrowthAllowance = 1 << 20;
// A change is synced this long after it is made, which leaves the sync
// itself the rest of a second, behind at most one other sync.
constexpr int SyncDelayMs = 400;
// After a failure, writing is tried again after this long, then after twice
// as long each time, up to the longest.
constexpr int FirstRetryMs = 3000;
constexpr int LongestRetryMs = 12000;
// No record an editor writes is larger: the snapshot of the largest page a
// reader takes, changes until the record outgrows twice that snapshot by
// GrowthAllowance, and the last change, at most LargeChange characters,
// that took it there. A larger one was not written whole, and is not read.
constexpr qint64 LargestRecord = 2 * (RecoveryHeaderSize + RecoveryLargestEntry) + GrowthAllowance
                               + (4 + 1 + 12 + 2 * qint64(LargeChange) + 4);

const QString RecordPrefix = QStringLiteral("recovery-");
const QString RecordSuffix = QStringLiteral(".rec");

int textLength(const QPlainTextEdit *editor)
{
    return editor->document()->characterCount() - 1;
}

// A page is written a piece at a time. Measured with a 20 MB page: in one
// write() the worker kept its core for up to 9 ms at a stretch (a kernel
// without preemption gives it up only between large page-cache pieces),
// and the GUI thread, woken there by a key, waited that long to answer it.
constexpr qsizetype WritePiece = 256 * 1024;

// Makes the names in a folder durable: the renames and unlinks before.
int syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = CallSync.load()(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = CallWrite.load()(fd, at, size_t(std::min(left, WritePiece)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// Small entries go in one write; a large text is written from where it is
// held, between its head and its checksum.
bool writeEntry(int fd, const RecoveryEntry &entry, const QByteArray &before = QByteArray())
{
    if (entry.text.size() < 16384)
        return writeAll(fd, before + entry.joined());
    return writeAll(fd, before + entry.head)
        && writeAll(fd, QByteArrayView(reinterpret_cast<const char *>(entry.text.data()),
                                       entry.text.size() * qsizetype(sizeof(QChar))))
        && writeAll(fd, entry.tail);
}

qint64 entrySize(const RecoveryEntry &entry)
{
    return entry.head.size() + entry.text.size() * qint64(sizeof(QChar)) + entry.tail.size();
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// "recovery-<run>-<generation>.rec", where the run is the start time and
// the process number of the editor that wrote it.
const QRegularExpression &recordName()
{
    static const QRegularExpression pattern(QStringLiteral("^recovery-(\\d+-\\d+)-(\\d+)\\.rec$"));
    return pattern;
}

// The text an editor had after opening or saving `path`, while the file is
// as it was then.
std::optional<QString> loadSavedText(const QString &path, qint64 size, qint64 modifiedMs)
{
    const QFileInfo file(path);
    if (!file.isFile() || file.size() != size || file.lastModified().toMSecsSinceEpoch() != modifiedMs)
        return std::nullopt;
    try {
        return editor::sanitizeForDocument(ReadDocument(path));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The record held open as `fd`, read an entry at a time. One larger than
// any an editor writes, or too large for this run's memory, is unreadable.
RecoveredPage readHeldRecord(int fd)
{
    RecoveredPage unreadable;
    unreadable.status = RecoveredPage::Unreadable;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid() || !S_ISREG(info.st_mode) || info.st_size > LargestRecord)
        return unreadable;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return unreadable;
    try {
        return ReadRecoveryRecord(file, loadSavedText);
    } catch (const std::bad_alloc &) {
        return unreadable;
    }
}

} // namespace

RecoveryFileCalls DefaultRecoveryFileCalls()
{
    return DefaultCalls;
}

void SetRecoveryFileCalls(const RecoveryFileCalls &calls)
{
    CallWrite.store(calls.write);
    CallSync.store(calls.fdatasync);
}

struct RecoveryJournal::File {
    int fd = -1;
    QString path;
    // Its name is durable: the folder was synced after it got it. Read and
    // set on the sync worker only.
    bool named = false;
    ~File()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct AbandonedRecord::Held {
    // Open and locked until removed, so that no other starting editor takes
    // the same record.
    std::vector<int> fds;
    QStringList paths;
    ~Held()
    {
        for (int fd : fds)
            ::close(fd);
    }
};

void AbandonedRecord::remove()
{
    if (!held)
        return;
    for (const QString &path : std::as_const(held->paths))
        ::unlink(nativePath(path).constData());
    if (!held->paths.isEmpty())
        syncFolder(QFileInfo(held->paths.constFirst()).absolutePath());
    held.reset();
}

AbandonedRecord RecoveryJournal::takeAbandoned(const QString &folder)
{
    AbandonedRecord found;
    const QDir dir(folder);
    // Generations by run.
    std::map<QString, std::map<int, QString>> runs;
    for (const QString &name : dir.entryList({RecordPrefix + QLatin1Char('*') + RecordSuffix}, QDir::Files)) {
        const QRegularExpressionMatch match = recordName().match(name);
        if (match.hasMatch())
            runs[match.captured(1)][match.captured(2).toInt()] = dir.filePath(name);
    }

    struct Candidate {
        QString run;
        QDateTime changed;
        std::shared_ptr<AbandonedRecord::Held> held;
    };
    std::vector<Candidate> candidates;
    for (const auto &[run, generations] : runs) {
        auto held = std::make_shared<AbandonedRecord::Held>();
        // The newest generation is the one a running editor holds locked.
        bool running = false;
        for (auto it = generations.rbegin(); it != generations.rend(); ++it) {
            const int fd = ::open(nativePath(it->second).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                running = it == generations.rbegin();
                if (running)
                    break;
                continue;
            }
            held->fds.push_back(fd);
            held->paths.append(it->second);
        }
        if (running || held->paths.isEmpty())
            continue;
        candidates.push_back({run, QFileInfo(held->paths.constFirst()).lastModified(), held});
    }
    // Parts of generations never named: the generation before holds all.
    // An editor locks a part before its first byte and keeps the lock until
    // it names or removes it, so an unlocked part with bytes in it is left
    // by an editor that ended. An empty one may be another editor's between
    // making and locking it, and goes only once it is old.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString &name : dir.entryList({RecordPrefix + QStringLiteral("*.part")}, QDir::Files)) {
        const QByteArray path = nativePath(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
            && (info.st_size > 0 || now - info.st_mtime >= 60))
            ::unlink(path.constData());
        ::close(fd);
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.changed > b.changed; });

    for (Candidate &candidate : candidates) {
        // Newest generation first; an older one is there only when the newer
        // may not have reached the disk.
        RecoveredPage page;
        for (qsizetype i = 0; i < candidate.held->paths.size(); ++i) {
            page = readHeldRecord(candidate.held->fds[std::size_t(i)]);
            if (page.status != RecoveredPage::Unreadable)
                break;
            const QString path = candidate.held->paths[i];
            const QString aside = path + QStringLiteral(".damaged");
            if (::rename(nativePath(path).constData(), nativePath(aside).constData()) == 0) {
                found.movedAside.append(aside);
                candidate.held->paths[i].clear();
            }
        }
        candidate.held->paths.removeAll(QString());
        if (page.status == RecoveredPage::Page && page.unsaved && !page.text.isEmpty()) {
            found.page = page;
            found.lastChanged = candidate.changed;
            found.held = candidate.held;
            break;
        }
        // Read, and nothing in it to bring back.
        AbandonedRecord nothing;
        nothing.held = candidate.held;
        nothing.remove();
    }
    return found;
}

RecoveryJournal::RecoveryJournal(QPlainTextEdit *editor, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_folder(folder)
    , m_run(QStringLiteral("%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(::getpid()))
{
    m_disk.setMaxThreadCount(1);
    m_sync.setMaxThreadCount(1);
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(SyncDelayMs);
    connect(&m_syncTimer, &QTimer::timeout, this, &RecoveryJournal::syncNow);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &RecoveryJournal::retry);
    connect(editor->document(), &QTextDocument::contentsChange, this, &RecoveryJournal::recordChange);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &RecoveryJournal::recordCaret);
}

RecoveryJournal::~RecoveryJournal()
{
    // The record is synced now: the end may be a logout or a shutdown, with
    // the power going next.
    recordPendingPage();
    syncNow();
    waitForDisk();
}

QString RecoveryJournal::path() const
{
    return m_file ? m_file->path : QString();
}

QString RecoveryJournal::generationPath(int generation) const
{
    return QDir(m_folder).filePath(RecordPrefix + m_run + QLatin1Char('-') + QString::number(generation)
                                   + RecordSuffix);
}

bool RecoveryJournal::start(const QString &documentName, bool saved)
{
    m_documentName = documentName;
    m_saved = saved;
    return startGeneration(documentName, saved);
}

void RecoveryJournal::removeOnceOnDisk(const AbandonedRecord &record)
{
    if (!record.held)
        return;
    m_retiring.push_back(record);
    syncNow();
}

namespace {

// Writes a new generation: under a name no reader takes, locked, then
// renamed, so that a reader never finds a generation that is not both whole
// and locked. Returns 0 or the error.
QString partPathOf(const QString &finalPath)
{
    return finalPath + QStringLiteral(".part");
}

int writeGeneration(int &fd, const QString &finalPath, const RecoveryEntry &snapshot, bool named = true)
{
    const QString partPath = partPathOf(finalPath);
    fd = ::open(nativePath(partPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0600);
    if (fd < 0)
        return errno;
    if (::flock(fd, LOCK_EX) != 0 || !writeEntry(fd, snapshot, EncodeRecoveryHeader())
        || (named && ::rename(nativePath(partPath).constData(), nativePath(finalPath).constData()) != 0)) {
        const int error = errno;
        ::unlink(nativePath(partPath).constData());
        return error;
    }
    return 0;
}

// Pages at least this large are written out on the worker after an open
// or a save; smaller ones at once.
constexpr int LargePage = 1 << 20;

} // namespace

bool RecoveryJournal::startGeneration(const QString &documentName, bool saved)
{
    // A generation being written on the worker is superseded by this one.
    m_awaitedGeneration = 0;
    m_entriesSinceAsked.clear();
    m_pagePending = false;
    // The document's own text, paragraphs ended by U+2029; read back as "\n".
    const QString text = m_editor->document()->toRawText();
    const int caret = m_editor->textCursor().position();
    const RecoveryEntry snapshot = RecoverySnapshotEntry(documentName, text, caret, saved);

    // The folder, readable by the member alone, made again should it have
    // gone since the last generation.
    const QString finalPath = generationPath(++m_generation);
    auto file = std::make_shared<File>();
    int error = MakePrivateFolder(m_folder);
    if (error == 0)
        error = writeGeneration(file->fd, finalPath, snapshot);
    if (error != 0) {
        fail(error);
        return false;
    }
    file->path = finalPath;

    m_recordBytes = m_snapshotBytes = RecoveryHeaderSize + entrySize(snapshot);
    m_length = int(text.size());
    m_caret = caret;
    m_documentName = documentName;
    m_saved = saved;
    m_off = false;
    m_retryTimer.stop();
    replaceFile(file);
    return true;
}

// The new generation is current; the one before goes once it is on disk.
void RecoveryJournal::replaceFile(std::shared_ptr<File> file)
{
    if (std::shared_ptr<File> previous = std::exchange(m_file, std::move(file)))
        m_superseded.push_back(std::move(previous));
    syncNow();
}

void RecoveryJournal::recordPage(const QString &documentName, bool saved, const QString &text)
{
    m_pagePending = false;
    if (m_off) {
        // The whole page goes to the record when it starts again.
        m_documentName = documentName;
        m_saved = saved;
        return;
    }
    if (!m_file)
        return;
    const int length = textLength(m_editor);
    const QFileInfo file(documentName);
    if (!saved || length < LargePage || !file.isFile()) {
        startGeneration(documentName, saved);
        return;
    }
    // A large page that is its file: that is said at once in this
    // generation, and the whole page goes to the next one on the worker,
    // where its size costs the member no time. Changes meanwhile go to both.
    m_awaitedGeneration = 0;
    m_entriesSinceAsked.clear();
    if (!append(EncodeRecoverySaved(documentName, file.size(), file.lastModified().toMSecsSinceEpoch())))
        return;
    m_length = length;
    m_caret = m_editor->textCursor().position();
    m_documentName = documentName;
    m_saved = true;
    const int generation = ++m_generation;
    m_awaitedGeneration = generation;
    m_disk.start([this, generation, text = text.size() == length ? text : m_editor->document()->toRawText(),
                  caret = m_caret, documentName, finalPath = generationPath(generation)] {
        platform::yieldToTheGuiThread();
        const RecoveryEntry snapshot = RecoverySnapshotEntry(documentName, text, caret, true);
        // Named only once the changes made meanwhile are in it too: until
        // then the generation before holds everything.
        auto file = std::make_shared<File>();
        int error = writeGeneration(file->fd, finalPath, snapshot, false);
        if (error == 0 && CallSync.load()(file->fd) != 0)
            error = errno;
        file->path = partPathOf(finalPath);
        const qint64 bytes = RecoveryHeaderSize + entrySize(snapshot);
        QMetaObject::invokeMethod(
            this, [this, generation, file, error, bytes] { adoptGeneration(generation, file, error, bytes); },
            Qt::QueuedConnection);
    });
}

void RecoveryJournal::adoptGeneration(int generation, std::shared_ptr<File> file, int error, qint64 bytes)
{
    if (generation != m_awaitedGeneration || !isActive()) {
        // Superseded, or recording has stopped: the record is elsewhere.
        if (error == 0)
            ::unlink(nativePath(file->path).constData());
        return;
    }
    m_awaitedGeneration = 0;
    if (error != 0) {
        m_entriesSinceAsked.clear();
        fail(error);
        return;
    }
    const QString finalPath = generationPath(generation);
    if ((!m_entriesSinceAsked.isEmpty() && !writeAll(file->fd, m_entriesSinceAsked))
        || ::rename(nativePath(file->path).constData(), nativePath(finalPath).constData()) != 0) {
        const int writeError = errno;
        ::unlink(nativePath(file->path).constData());
        m_entriesSinceAsked.clear();
        fail(writeError);
        return;
    }
    file->path = finalPath;
    m_snapshotBytes = bytes;
    m_recordBytes = bytes + m_entriesSinceAsked.size();
    m_entriesSinceAsked.clear();
    replaceFile(std::move(file));
}

void RecoveryJournal::recordChange(int position, int removed, int added)
{
    if (m_suspended)
        return;
    if (m_off) {
        m_saved = false;
        return;
    }
    if (!m_file)
        return;
    const int length = textLength(m_editor);
    // A whole page changed within the edit before this change, which is
    // over by now: the page as it is holds both. A text emptied here may be
    // the first half of another text set at once.
    if (m_pagePending) {
        if (length > 0 || added > 0)
            recordPendingPage();
        return;
    }
    // A change of the last paragraph may report its end among both the
    // removed and the added characters.
    if (removed > 0 && added > 0 && position + removed == m_length + 1 && position + added == length + 1) {
        --removed;
        --added;
    }
    // A whole-text replacement reports the final paragraph end among its
    // characters; such a change, and a very large one, is recorded as the
    // whole page, once the edit is over: Qt reports a text set at once as
    // two changes, and between them the document is empty.
    if (added > LargeChange || position + added > length || position + removed > m_length
        || m_length - removed + added != length) {
        m_pagePending = true;
        m_saved = false;
        QMetaObject::invokeMethod(this, &RecoveryJournal::recordPendingPage, Qt::QueuedConnection);
        return;
    }
    QString inserted;
    if (added > 0) {
        QTextCursor cursor(m_editor->document());
        cursor.setPosition(position);
        cursor.setPosition(position + added, QTextCursor::KeepAnchor);
        inserted = cursor.selectedText();
    }
    m_length = length;
    m_saved = false;
    // The caret is taken to be after the inserted text unless a caret entry
    // says otherwise, so typing makes one write a key.
    m_caret = position + added;
    if (!append(RecoveryChangeEntry(position, removed, inserted, length)))
        return;
    if (m_recordBytes > 2 * m_snapshotBytes + GrowthAllowance) {
        startGeneration(m_documentName, false);
        return;
    }
    // A change made away from the caret (a replacement) leaves it where it
    // was, and moving it back there then moves nothing.
    recordCaret();
}

void RecoveryJournal::recordPendingPage()
{
    if (std::exchange(m_pagePending, false) && isActive())
        startGeneration(m_documentName, false);
}

void RecoveryJournal::recordCaret()
{
    if (!isActive() || m_suspended || m_pagePending)
        return;
    const int caret = m_editor->textCursor().position();
    if (caret == m_caret)
        return;
    m_caret = caret;
    append(EncodeRecoveryCaret(caret));
}

bool RecoveryJournal::append(const RecoveryEntry &entry)
{
    if (m_awaitedGeneration != 0)
        return append(entry.joined());
    if (!writeEntry(m_file->fd, entry)) {
        fail(errno);
        return false;
    }
    m_recordBytes += entrySize(entry);
    scheduleSync();
    return true;
}

bool RecoveryJournal::append(const QByteArray &entry)
{
    if (!writeAll(m_file->fd, entry)) {
        fail(errno);
        return false;
    }
    if (m_awaitedGeneration != 0)
        m_entriesSinceAsked += entry;
    m_recordBytes += entry.size();
    scheduleSync();
    return true;
}

void RecoveryJournal::scheduleSync()
{
    if (!m_syncTimer.isActive())
        m_syncTimer.start();
}

void RecoveryJournal::syncNow()
{
    m_syncTimer.stop();
    if (!isActive())
        return;
    // The current generation, then its name; only then do the records it
    // replaces go, and their names with them.
    m_sync.start([this, file = m_file, superseded = std::exchange(m_superseded, {}),
                  retiring = std::exchange(m_retiring, {}), folder = m_folder, resuming = m_reportedOff]() mutable {
        int error = CallSync.load()(file->fd) == 0 ? 0 : errno;
        if (error == 0 && !file->named) {
            error = syncFolder(folder);
            file->named = error == 0;
        }
        if (error != 0) {
            // What was to go waits for a generation that reaches the disk.
            QMetaObject::invokeMethod(
                this,
                [this, file, error, superseded = std::move(superseded), retiring = std::move(retiring)] {
                    m_superseded.insert(m_superseded.begin(), superseded.begin(), superseded.end());
                    m_retiring.insert(m_retiring.begin(), retiring.begin(), retiring.end());
                    // A generation started since holds the changes too.
                    if (file == m_file)
                        fail(error);
                    else
                        syncNow();
                },
                Qt::QueuedConnection);
            return;
        }
        for (const std::shared_ptr<File> &old : superseded)
            ::unlink(nativePath(old->path).constData());
        if (!superseded.empty())
            syncFolder(folder);
        for (AbandonedRecord &record : retiring)
            record.remove();
        // After a failure, recording is back once a generation is on disk.
        if (resuming) {
            QMetaObject::invokeMethod(
                this,
                [this, file] {
                    if (file == m_file && !m_off && std::exchange(m_reportedOff, false))
                        emit resumed();
                },
                Qt::QueuedConnection);
        }
    });
}

void RecoveryJournal::fail(int error)
{
    m_syncTimer.stop();
    m_awaitedGeneration = 0;
    m_entriesSinceAsked.clear();
    m_pagePending = false;
    // The record as it was written stays open, and locked, so that no other
    // editor takes it while this one runs.
    m_off = true;
    const bool reported = std::exchange(m_reportedOff, true);
    m_retryMs = reported ? std::min(2 * m_retryMs, LongestRetryMs) : FirstRetryMs;
    m_retryTimer.start(m_retryMs);
    if (reported)
        return;
    emit failed(tr("Запись для восстановления текста отключена: %1. "
                   "Она начнётся снова, когда запись на диск станет возможной.")
                    .arg(qt_error_string(error)));
}

void RecoveryJournal::retry()
{
    if (m_off)
        startGeneration(m_documentName, m_saved);
}

void RecoveryJournal::discard()
{
    m_syncTimer.stop();
    m_retryTimer.stop();
    m_pagePending = false;
    waitForDisk();
    m_file.reset();
    m_superseded.clear();
    // The member ended the run: the records brought back go with it.
    for (AbandonedRecord &record : m_retiring)
        record.remove();
    m_retiring.clear();
    // Every generation of this run, also one left behind by a failure.
    const QDir dir(m_folder);
    for (const QString &name : dir.entryList({RecordPrefix + m_run + QStringLiteral("-*")}, QDir::Files))
        ::unlink(nativePath(dir.filePath(name)).constData());
    syncFolder(m_folder);
}

void RecoveryJournal::waitForDisk()
{
    recordPendingPage();
    m_disk.waitForDone();
    m_sync.waitForDone();
}

} // namespace app
