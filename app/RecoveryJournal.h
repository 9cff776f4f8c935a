#pragma once

// The recovery record of a running editor: every change of the page is
// appended to a file of its own before the next event is handled, and the
// file is synced to disk within a second, so that text lost to a crash, a
// kill or a power cut comes back at the next start.
//
// A record is "recovery-<run>-<generation>.rec" in the state folder,
// readable by its owner alone and locked while its editor runs. When it has
// grown to twice the page, a new generation starts with the whole page; the
// old one is removed once the new one and the folder naming it are on disk.
// When the disk fails it, recording stops, the record stays locked, and it
// starts again with the whole page once writing works.

#include "app/RecoveryRecord.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <vector>
#include <sys/types.h>

class QPlainTextEdit;

namespace app {

// The system calls that put a record on disk; tests replace them to fail
// them or to watch them.
struct RecoveryFileCalls {
    ssize_t (*write)(int fd, const void *data, size_t size);
    int (*fdatasync)(int fd);
};
RecoveryFileCalls DefaultRecoveryFileCalls();
void SetRecoveryFileCalls(const RecoveryFileCalls &calls);

// A record left by an editor that no longer runs, read and held locked until
// its page is safe in the new editor's record.
struct AbandonedRecord {
    // Status Page with unsaved text when there is something to bring back.
    RecoveredPage page;
    QDateTime lastChanged;
    // Records that could not be read at all, as they were moved aside.
    QStringList movedAside;
    // Removes the record's files and syncs their folder; call once its page
    // is recorded again and on disk.
    void remove();

    struct Held;
    std::shared_ptr<Held> held;
};

class RecoveryJournal : public QObject
{
    Q_OBJECT

public:
    RecoveryJournal(QPlainTextEdit *editor, const QString &folder, QObject *parent = nullptr);
    // The record stays on disk unless discard() was called.
    ~RecoveryJournal() override;

    // The newest abandoned record in `folder` with text to bring back.
    // Records with nothing unsaved are removed on the way; those that
    // cannot be read (damaged, larger than any a journal writes, or holding
    // changes to a saved file that has changed since) are renamed with
    // ".damaged" added, and kept. Parts of generations that an editor which
    // ended left unlocked are removed.
    static AbandonedRecord takeAbandoned(const QString &folder);

    // Starts the record with the editor's whole page. False, with failed()
    // emitted, when no record can be kept in the folder for now.
    bool start(const QString &documentName, bool saved);
    // Recording, not stopped by a failure.
    bool isActive() const { return m_file && !m_off; }
    QString path() const;

    // `record` is removed once this run's record, with the page as it is
    // now, and the folder are on disk; at a clean end too.
    void removeOnceOnDisk(const AbandonedRecord &record);

    // While suspended, changes are not recorded: the caller records the
    // whole page afterwards with recordPage().
    void setSuspended(bool suspended) { m_suspended = suspended; }
    // The whole page again, as now in the editor: after an open, a save or
    // a new page. `text`, when given, is the editor's text as it was just
    // set, lines ended with "\n", which saves reading it back.
    void recordPage(const QString &documentName, bool saved, const QString &text = QString());

    // A clean end: the record is removed.
    void discard();

    // Records a whole-page change still waiting for its edit to end, then
    // waits for the writes, syncs and removals handed to the workers.
    void waitForDisk();

signals:
    // Recording stopped; `sentence` says why. It starts again by itself.
    void failed(const QString &sentence);
    // Recording started again after a failure, with the whole page, and
    // that is on disk.
    void resumed();

private:
    struct File;

    void recordChange(int position, int removed, int added);
    void recordCaret();
    void recordPendingPage();
    bool append(const RecoveryEntry &entry);
    bool append(const QByteArray &entry);
    bool startGeneration(const QString &documentName, bool saved);
    void adoptGeneration(int generation, std::shared_ptr<File> file, int error, qint64 bytes);
    void replaceFile(std::shared_ptr<File> file);
    void fail(int error);
    void retry();
    void scheduleSync();
    void syncNow();
    QString generationPath(int generation) const;

    QPlainTextEdit *m_editor;
    QString m_folder;
    QString m_run;
    int m_generation = 0;
    std::shared_ptr<File> m_file;
    qint64 m_recordBytes = 0;
    qint64 m_snapshotBytes = 0;
    int m_length = 0; // the editor's text length as last recorded
    int m_caret = -1;
    QString m_documentName;
    bool m_saved = true;
    bool m_suspended = false;
    // A change that replaced the whole page, recorded once the edit is over:
    // a text set at once is reported as its removal, then its insertion.
    bool m_pagePending = false;
    // Stopped by a failure; m_file, if any, stays open and locked.
    bool m_off = false;
    // failed() was emitted, and resumed() is to come once a new generation
    // is on disk.
    bool m_reportedOff = false;
    int m_retryMs = 0;
    // A generation being written on the worker, and the entries recorded
    // since it was asked for, which it gets once it is ready.
    int m_awaitedGeneration = 0;
    QByteArray m_entriesSinceAsked;
    // Generations that go once the current one is on disk, and records
    // brought back that go then.
    std::vector<std::shared_ptr<File>> m_superseded;
    std::vector<AbandonedRecord> m_retiring;
    QTimer m_syncTimer;
    QTimer m_retryTimer;
    // Whole pages for new generations are written on one worker; the syncs
    // run on another, so that no page's writing delays a change's sync.
    QThreadPool m_disk;
    QThreadPool m_sync;
};

} // namespace app
