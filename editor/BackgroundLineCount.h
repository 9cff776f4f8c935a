#pragma once

// The count of a document's rows on a worker thread, so that the event loop is
// never held by it. The row model sends the paragraphs whose rows it does not
// know, a job of them at a time; each job takes a copy of their text, and what
// the worker counted comes back on the GUI thread, with each paragraph at its
// present number past the edits made since the job was sent. A restart (a new
// width, font, wrap mode or text) drops every job still out.
//
// While the member types, and just after a restart, no new work is sent for a
// moment: the editor's own layouts for the repaint would otherwise wait for
// Qt's font database behind a worker's.

#include "editor/RowCounter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

class QTextBlock;

namespace editor {

class BackgroundLineCount : public QObject
{
    Q_OBJECT

public:
    // Characters of text in one job: a few milliseconds of work, so a change
    // of geometry stops it quickly.
    static constexpr qsizetype JobChars = 1 << 16;
    static constexpr int JobBlocks = 4096;

    BackgroundLineCount();
    ~BackgroundLineCount() override;

    // Asks for a pass after the events already queued; a pass waiting for the
    // typing to pause comes at once, since the pass itself holds new work back.
    void schedulePass();
    // The member is typing: no new work for a moment.
    void holdForTyping();
    // Drops the jobs still out and holds new work for a moment.
    void restart();
    // Blocks [first, oldLast] became [first, newLast]; later blocks moved by
    // newLast - oldLast.
    void noteEdit(int first, int oldLast, int newLast);

    // How many jobs a pass may send now. None while new work is held; the
    // pass is then asked for again when the hold ends.
    int jobsWanted();
    // Counts the rows of `blocks` on the worker: block numbers in ascending
    // order, `first` the block of the first of them, `chars` the length of
    // their text.
    void send(const QTextBlock &first, std::vector<int> blocks, qsizetype chars, const RowCounter::Geometry &geometry);

signals:
    // The time has come for the row model to send work.
    void passDue();
    // A job came back. When `current`, block blocks[k] takes rows[k] rows;
    // a block that an edit replaced since the job was sent is -1. A job of a
    // geometry or text from before a restart is not current.
    void returned(bool current, const std::vector<int> &blocks, const std::vector<int> &rows);

private:
    struct Job;
    // One block replaced by edits, as noteEdit() gives it.
    struct BlockEdit {
        int first;
        int oldLast;
        int newLast;
    };

    void finish(const std::shared_ptr<Job> &job);

    QThreadPool m_pool;
    QTimer m_passTimer;
    QElapsedTimer m_heldSince; // new work waits a moment from here
    std::shared_ptr<std::atomic<quint64>> m_liveGeneration;
    quint64 m_generation = 0;
    int m_jobsInFlight = 0;
    std::vector<BlockEdit> m_edits; // since the oldest job in flight was sent
    quint64 m_editsBase = 0;        // sequence number of m_edits.front()
};

} // namespace editor
