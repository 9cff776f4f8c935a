/*
 * Checks the background row count against a RowCounter run directly on the same paragraphs. Each
 * job test fills a QTextDocument, sends block numbers through BackgroundLineCount, and lets a
 * Recorder gather what the returned signal delivers. Results arrive through the event loop, so the
 * tests wait with QTRY_COMPARE_WITH_TIMEOUT before reading them. Edits and restarts are reported
 * to the count by hand while the document stays unchanged, which keeps the original paragraphs
 * available for comparison. The last tests watch jobsWanted(), which tells a caller how many more
 * jobs to send.
 */
#include "editor/BackgroundLineCount.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using editor::BackgroundLineCount;
using editor::RowCounter;

// Blocks [first, oldLast] became [first, newLast].
struct NotedEdit {
    // Both ranges include their ends, so a block after oldLast moves by newLast - oldLast, and
    // equal ends mean a change that moves nothing.
    int first;
    int oldLast;
    int newLast;
};
// Lets QTest carry std::vector<NotedEdit> as a data column and QFETCH read it back.
Q_DECLARE_METATYPE(NotedEdit)

// Jobs of paragraphs counted on the worker: what comes back, where it lands
// after edits made meanwhile, and when new work may be sent.
class BackgroundLineCountTest : public QObject
{
    Q_OBJECT

private:
    // blocks and rows run in parallel: rows[k] belongs to the paragraph sent k-th, even where
    // blocks[k] has become -1.
    struct Returned {
        bool current = false;
        std::vector<int> blocks;
        std::vector<int> rows;
    };

    // Every job that comes back, in turn.
    struct Recorder {
        explicit Recorder(BackgroundLineCount &count)
        {
            // With context as the receiver, the lambda runs in the test's thread, and the
            // connection ends with the recorder whose this it captures.
            connect(&count, &BackgroundLineCount::returned, &context,
                    [this](bool current, const std::vector<int> &blocks, const std::vector<int> &rows) {
                        returned.push_back({current, blocks, rows});
                    });
        }
        QObject context;
        std::vector<Returned> returned;
    };

    // Shared by the jobs and the reference RowCounter; row counts can be compared only if width,
    // font and wrapping are the same.
    static RowCounter::Geometry geometry()
    {
        RowCounter::Geometry geometry;
        geometry.wrap = true;
        geometry.width = 300;
        geometry.font = QFont(QStringLiteral("DejaVu Sans Mono"));
        geometry.font.setPointSize(10);
        geometry.option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return geometry;
    }

    // Paragraph i has i + 1 times as many words: the rows differ from block
    // to block, so rows handed to the wrong block show.
    static void fill(QTextDocument &document, int blocks)
    {
        QStringList paragraphs;
        // Block 0 gets 3 word pairs, block 9 gets 30 and block 29 gets 90.
        for (int i = 0; i < blocks; ++i)
            paragraphs.append(QStringLiteral("слово word ").repeated(3 * (i + 1)));
        document.setPlainText(paragraphs.join(QLatin1Char('\n')));
    }

    // QTextBlock::length() includes the paragraph separator, so an empty paragraph still adds 1.
    static qsizetype length(const QTextDocument &document, const std::vector<int> &blocks)
    {
        qsizetype chars = 0;
        for (const int block : blocks)
            chars += document.findBlockByNumber(block).length();
        return chars;
    }

    // blocks must not be empty, since front() picks the block the job starts from.
    static void send(BackgroundLineCount &count, const QTextDocument &document, const std::vector<int> &blocks)
    {
        count.send(document.findBlockByNumber(blocks.front()), blocks, length(document, blocks), geometry());
    }

private slots:
    void countsWhatTheRowCounterCounts()
    {
        QTextDocument document;
        fill(document, 30);
        BackgroundLineCount count;
        Recorder recorder(count);
        // The gaps between numbers check that skipped paragraphs are passed over without shifting
        // the rows of later ones.
        const std::vector<std::vector<int>> sent = {{0, 1, 2, 5, 8, 13, 21}, {22, 23, 29}};
        for (const std::vector<int> &blocks : sent)
            send(count, document, blocks);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.returned.size(), sent.size(), 20000);
        RowCounter counter(geometry());
        // Jobs are matched by index, so this also requires them to come back in the order sent.
        for (std::size_t job = 0; job < sent.size(); ++job) {
            const Returned &returned = recorder.returned[job];
            QVERIFY(returned.current);
            QCOMPARE(returned.blocks, sent[job]);
            std::vector<int> expected;
            for (const int block : sent[job])
                expected.push_back(counter.rows(document.findBlockByNumber(block).text()));
            QCOMPARE(returned.rows, expected);
        }
        // If even the longest paragraph took one row, all counts would be equal and a mix-up would
        // go unnoticed.
        QVERIFY2(counter.rows(document.lastBlock().text()) > 1, "the paragraphs are too short to wrap");
    }

    void blocksMovePastEditsMadeMeanwhile_data()
    {
        QTest::addColumn<std::vector<NotedEdit>>("edits");
        QTest::addColumn<std::vector<int>>("expected");
        QTest::newRow("no edit") << std::vector<NotedEdit>{} << std::vector<int>{1, 3, 5, 7};
        QTest::newRow("first paragraph split") << std::vector<NotedEdit>{{0, 0, 1}} << std::vector<int>{2, 4, 6, 8};
        QTest::newRow("a sent paragraph retyped") << std::vector<NotedEdit>{{3, 3, 3}} << std::vector<int>{1, -1, 5, 7};
        // Blocks 4 and 5 become 4: sent block 5 lies in the edit and gives -1, while 7 moves to 6.
        QTest::newRow("a sent paragraph joined to the one before")
            << std::vector<NotedEdit>{{4, 5, 4}} << std::vector<int>{1, 3, -1, 6};
        QTest::newRow("three paragraphs made one")
            << std::vector<NotedEdit>{{2, 4, 2}} << std::vector<int>{1, -1, 3, 5};
        // The second edit uses numbers left by the first: 7 has already moved to 8, so the edit of
        // block 8 turns it into -1.
        QTest::newRow("two edits in turn")
            << std::vector<NotedEdit>{{0, 0, 1}, {8, 8, 10}} << std::vector<int>{2, 4, 6, -1};
        QTest::newRow("an edit after the last") << std::vector<NotedEdit>{{9, 9, 12}} << std::vector<int>{1, 3, 5, 7};
    }

    void blocksMovePastEditsMadeMeanwhile()
    {
        QFETCH(std::vector<NotedEdit>, edits);
        QFETCH(std::vector<int>, expected);
        QTextDocument document;
        fill(document, 10);
        BackgroundLineCount count;
        Recorder recorder(count);
        const std::vector<int> sent = {1, 3, 5, 7};
        send(count, document, sent);
        // The job comes back through the event loop, so it cannot return
        // before these edits are noted.
        for (const NotedEdit &edit : edits)
            count.noteEdit(edit.first, edit.oldLast, edit.newLast);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.returned.size(), std::size_t(1), 20000);
        const Returned &returned = recorder.returned.front();
        QVERIFY(returned.current);
        QCOMPARE(returned.blocks, expected);
        RowCounter counter(geometry());
        // Rows are checked for every sent block, including those now -1; sent[k] still finds the
        // right text because the document itself was not edited.
        for (std::size_t k = 0; k < sent.size(); ++k)
            QCOMPARE(returned.rows[k], counter.rows(document.findBlockByNumber(sent[k]).text()));
    }

    void editsBeforeAJobWasSentLeaveItAlone()
    {
        QTextDocument document;
        fill(document, 10);
        BackgroundLineCount count;
        Recorder recorder(count);
        // Were this edit applied to the later job, blocks 4 and 6 would come back as 6 and 8.
        count.noteEdit(0, 0, 2);
        send(count, document, {4, 6});
        QTRY_COMPARE_WITH_TIMEOUT(recorder.returned.size(), std::size_t(1), 20000);
        QVERIFY(recorder.returned.front().current);
        QCOMPARE(recorder.returned.front().blocks, (std::vector<int>{4, 6}));
    }

    void restartDropsTheJobsStillOut()
    {
        QTextDocument document;
        fill(document, 10);
        BackgroundLineCount count;
        Recorder recorder(count);
        send(count, document, {0, 1, 2});
        count.restart();
        // send() takes a job even right after restart(), when jobsWanted() gives 0; holding back
        // is left to the caller.
        send(count, document, {3, 4});
        QTRY_COMPARE_WITH_TIMEOUT(recorder.returned.size(), std::size_t(2), 20000);
        const Returned &dropped = recorder.returned[0];
        // A dropped job is still delivered, marked not current, so a receiver must check the flag
        // before using its rows.
        QVERIFY(!dropped.current);
        QCOMPARE(dropped.blocks, (std::vector<int>{0, 1, 2}));
        const Returned &kept = recorder.returned[1];
        QVERIFY(kept.current);
        QCOMPARE(kept.blocks, (std::vector<int>{3, 4}));
        QCOMPARE(kept.rows.size(), std::size_t(2));
    }

    void jobsWantedKeepsTwoJobsQueued()
    {
        QTextDocument document;
        fill(document, 10);
        BackgroundLineCount count;
        Recorder recorder(count);
        QCOMPARE(count.jobsWanted(), 2);
        send(count, document, {0});
        QCOMPARE(count.jobsWanted(), 1);
        send(count, document, {1});
        QCOMPARE(count.jobsWanted(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.returned.size(), std::size_t(2), 20000);
        // A place in the queue is free again once its job has been returned.
        QCOMPARE(count.jobsWanted(), 2);
    }

    void newWorkWaitsWhileTheMemberTypes()
    {
        BackgroundLineCount count;
        QSignalSpy passes(&count, &BackgroundLineCount::passDue);
        QElapsedTimer held;
        // Started before the hold, so the time measured covers all of it.
        held.start();
        count.holdForTyping();
        QCOMPARE(count.jobsWanted(), 0);
        // The pass that was held back is asked for again once the hold ends.
        QVERIFY(passes.wait(5000));
        QTRY_COMPARE_WITH_TIMEOUT(count.jobsWanted(), 2, 5000);
        QVERIFY2(held.elapsed() >= 140, qPrintable(QStringLiteral("sent after %1 ms").arg(held.elapsed())));
    }

    void restartHoldsNewWork()
    {
        BackgroundLineCount count;
        QCOMPARE(count.jobsWanted(), 2);
        count.restart();
        // No job is out here, so the 0 comes from the restart and not from a full queue.
        QCOMPARE(count.jobsWanted(), 0);
    }
};

QTEST_MAIN(BackgroundLineCountTest)
#include "BackgroundLineCountTest.moc"
