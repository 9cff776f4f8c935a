// The recovery record seen through the main window: what a kill at any
// instant leaves on disk (the record files as they are at that instant,
// copied aside) brings the page back at the next start; a clean end leaves
// nothing.

#include "AppTestSupport.h"

#include "app/FindReplace.h"
#include "app/RecoveryJournal.h"
#include "platform/StatusPanels.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList records(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("recovery-*")}, QDir::Files);
}

// What a kill leaves: the folder's record files as they are now, in a
// fresh folder.
std::unique_ptr<QTemporaryDir> killNow(const TestWindow &test)
{
    auto copy = std::make_unique<QTemporaryDir>();
    // The lock a running editor holds belongs to its own file, not to a copy, so the next start is
    // free to take these.
    for (const QString &name : records(test.folder.path()))
        QFile::copy(test.folder.filePath(name), copy->filePath(name));
    return copy;
}

// The records lie in the folder of the settings file, so the folder given here decides which ones
// the window finds.
std::unique_ptr<app::MainWindow> startIn(const QString &folder)
{
    return std::make_unique<app::MainWindow>(QDir(folder).filePath(QStringLiteral("Settings.ini")));
}

// An editor that keeps its records in `state` and its settings in
// `config`, where earlier versions kept the records too.
std::unique_ptr<app::MainWindow> startWithStateFolder(const QString &config, const QString &state)
{
    const QString settings = QDir(config).filePath(QStringLiteral("Settings.ini"));
    return std::make_unique<app::MainWindow>(settings, settings, app::StateFolders{state, config});
}

std::atomic<int> FailWritesWith{0};

std::atomic<size_t> LargestWrite{0};
std::atomic<size_t> BytesWritten{0};

ssize_t measuredWrite(int fd, const void *data, size_t size)
{
    size_t largest = LargestWrite.load();
    // A failed exchange loads the value now stored into largest, so the loop ends once this size
    // is in or another thread has stored one at least as large. With 50 read, 100 to store and 200
    // put in meanwhile, the next check compares 100 with 200 and stops.
    while (size > largest && !LargestWrite.compare_exchange_weak(largest, size)) {
    }
    const ssize_t written = ::write(fd, data, size);
    if (written > 0)
        BytesWritten += size_t(written);
    return written;
}

ssize_t failingWrite(int fd, const void *data, size_t size)
{
    // Read once, so the value tested is the one that goes to errno. Zero lets the write through;
    // any other value fails it the way write() does, with -1 and errno set.
    if (const int error = FailWritesWith.load()) {
        errno = error;
        return -1;
    }
    return ::write(fd, data, size);
}

// A record of one whole page that is not saved.
QByteArray unsavedRecord(const QString &text)
{
    return app::EncodeRecoveryHeader() + app::EncodeRecoverySnapshot(app::UntitledFileName, text, 0, false);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Runs `body` in a child process whose address space may grow by 1 GiB at
// most, and returns the value it returns, 124 when it threw, or -1 when the
// child died. The limit is taken above what the child already has, which
// under AddressSanitizer is its whole shadow memory.
int runWithLittleMemory(const std::function<int()> &body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        unsigned long pages = 0;
        FILE *statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%lu", &pages) != 1)
            ::_exit(125);
        std::fclose(statm);
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
        const rlimit addressSpace{limit, limit};
        if (::setrlimit(RLIMIT_AS, &addressSpace) != 0)
            ::_exit(125);
        // Nothing may leave the child, where the test would go on running.
        try {
            ::_exit(body());
        } catch (...) {
            ::_exit(124);
        }
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::atomic<int> FailSyncsWith{0};

int failingSync(int fd)
{
    if (const int error = FailSyncsWith.load()) {
        errno = error;
        return -1;
    }
    return ::fdatasync(fd);
}

// A disk whose syncs can be held back or slowed, with a log of each: what
// was synced, when, and which records the folder held as it began and ended.
QString pathOf(int fd)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

struct SyncCall {
    QString path;
    qint64 startMs;
    qint64 endMs;
    QStringList recordsAtStart;
    QStringList recordsAtEnd;
};

QElapsedTimer Clock;
std::mutex SyncLogLock;
std::vector<SyncCall> SyncLog;
QString WatchedFolder;
// Holds back every sync but that of a whole page's new generation.
std::atomic<bool> HoldSyncs{false};
// How long a sync of a whole page's new generation (a ".part") and any other
// sync take.
std::atomic<int> PageSyncMs{0};
std::atomic<int> OtherSyncMs{0};

int loggedSync(int fd)
{
    SyncCall call;
    call.path = pathOf(fd);
    call.startMs = Clock.elapsed();
    call.recordsAtStart = records(WatchedFolder);
    const bool pagePart = call.path.endsWith(QStringLiteral(".part"));
    while (HoldSyncs && !pagePart)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int slow = pagePart ? PageSyncMs : OtherSyncMs;
    std::this_thread::sleep_for(std::chrono::milliseconds(slow));
    const int result = ::fdatasync(fd);
    call.endMs = Clock.elapsed();
    call.recordsAtEnd = records(WatchedFolder);
    const std::lock_guard lock(SyncLogLock);
    SyncLog.push_back(call);
    return result;
}

std::vector<SyncCall> syncLog()
{
    const std::lock_guard lock(SyncLogLock);
    return SyncLog;
}

void watchSyncs(const QString &folder)
{
    {
        const std::lock_guard lock(SyncLogLock);
        SyncLog.clear();
        WatchedFolder = folder;
    }
    if (!Clock.isValid())
        Clock.start();
    app::SetRecoveryFileCalls({&::write, &loggedSync});
}

// Lets held syncs go however the test ends, before its window goes.
struct SyncsReleased {
    ~SyncsReleased() { HoldSyncs = false; }
};

QString largeText(int lines)
{
    return QStringLiteral("строка страницы ^br^ с ^url^тегом^\n").repeated(lines);
}

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        app::SetRecoveryFileCalls(app::DefaultRecoveryFileCalls());
        FailWritesWith = 0;
        FailSyncsWith = 0;
        HoldSyncs = false;
        PageSyncMs = 0;
        OtherSyncMs = 0;
    }

    void killedAtAnyStepComesBack_data();
    void killedAtAnyStepComesBack();
    void wholeTextChangeKeepsAWholePageOnDisk_data();
    void wholeTextChangeKeepsAWholePageOnDisk();
    void cleanEndLeavesNothing();
    void saveLeavesNothingToRecover();
    void changesAreSyncedWithinASecond_data();
    void changesAreSyncedWithinASecond();
    void largePageGoesToDiskInPieces();
    void recordGoesOnlyOnceItsSuccessorIsOnDisk_data();
    void recordGoesOnlyOnceItsSuccessorIsOnDisk();
    void failingDiskTurnsTheRecordOffUntilItWorks_data();
    void failingDiskTurnsTheRecordOffUntilItWorks();
    void damagedAndRunningRecordsAreLeftAlone();
    void recordsAreReadAnEntryAtATime_data();
    void recordsAreReadAnEntryAtATime();
    void changesAgainstAFileChangedSinceAreKeptAside_data();
    void changesAgainstAFileChangedSinceAreKeptAside();
    void leftoverPartsGoAtTheNextStart_data();
    void leftoverPartsGoAtTheNextStart();
    void partOfAnOpenCutShortGoesAtTheNextStart();
    void severalRecordsComeBackOneAtEachStart();
    void recoveredPageIsSaidWhole_data();
    void recoveredPageIsSaidWhole();
    void pageGivenAtStartLeavesTheRecordForTheNextStart();
    void recordsLeftInTheConfigFolderComeBack_data();
    void recordsLeftInTheConfigFolderComeBack();
    void stateFolderThatCannotBeMadeTurnsTheRecordOff();
};

void RecoveryTest::killedAtAnyStepComesBack_data()
{
    QTest::addColumn<bool>("named");
    // Counts repeats of a two-line block of 25 bytes, so the large row opens a file of 1,000,000
    // bytes.
    QTest::addColumn<int>("pageLines");
    QTest::newRow("untitled") << false << 0;
    QTest::newRow("opened page") << true << 1;
    // Large enough that the whole page goes to the record on the worker.
    QTest::newRow("large opened page") << true << 40'000;
}

void RecoveryTest::killedAtAnyStepComesBack()
{
    QFETCH(bool, named);
    QFETCH(int, pageLines);
    TestWindow test;
    const QString page = test.folder.filePath(QStringLiteral("page.lrk"));
    if (named) {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("first\r\nsecond ^br^ line\r\n").repeated(pageLines));
        file.close();
        test.window->openGivenDocument(page);
    }
    const QString name = named ? page : app::UntitledFileName;

    // Each step as a member takes it; after each, a kill must give back the
    // text on screen, the name and the caret.
    const std::vector<std::function<void()>> steps = {
        [&] { typeText(test.editor(), QStringLiteral("Привет, ^url^")); },
        [&] { test.press(Qt::Key_Return); },
        [&] { test.window->insertTag(QStringLiteral("^u:login^")); },
        [&] { test.press(Qt::Key_Backspace); },
        [&] {
            test.select(0, 3);
            test.press(Qt::Key_Delete);
        },
        [&] {
            QGuiApplication::clipboard()->setText(QStringLiteral("вставка\nв две строки"));
            test.window->menus.edit.paste->trigger();
        },
        [&] {
            // Replace All sets the whole text at once.
            test.window->replacer->setFindText(QStringLiteral("^"));
            test.window->replacer->setReplaceText(QStringLiteral("~"));
            test.select(0, 0);
            QVERIFY(withModal<QMessageBox>([&] { test.window->replacer->replaceAll(); },
                                           [](QMessageBox *box) { box->accept(); }));
        },
        [&] { test.window->menus.edit.undo->trigger(); },
        [&] {
            test.window->menus.edit.clear->trigger();
            typeText(test.editor(), QStringLiteral("снова"));
        },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        const QString shown = test.editor()->text();
        const int caret = test.editor()->textCursor().position();
        const auto disk = killNow(test);
        const auto next = startIn(disk->path());
        QVERIFY2(next->pageEditor->text() == shown,
                 qPrintable(QStringLiteral("step %1: %2").arg(i).arg(next->pageEditor->text())));
        QCOMPARE(next->currentFileName, name);
        QCOMPARE(next->pageEditor->textCursor().position(), caret);
        QVERIFY(next->statusPanels->panel(0)->toolTip().contains(QStringLiteral("восстановлен")));
    }
}

void RecoveryTest::wholeTextChangeKeepsAWholePageOnDisk_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("pageLines");
    QTest::newRow("replace all") << "replace all" << 20;
    // Large enough that the change is recorded as a whole page.
    QTest::newRow("replace all on a large page") << "replace all" << 40'000;
    QTest::newRow("text set at once") << "set" << 20;
    // The paste is still to be recorded when the text is set.
    QTest::newRow("large paste, then a text set at once") << "paste and set" << 20;
}

void RecoveryTest::wholeTextChangeKeepsAWholePageOnDisk()
{
    QFETCH(QString, how);
    QFETCH(int, pageLines);
    TestWindow test;
    QGuiApplication::clipboard()->setText(largeText(pageLines));
    test.window->menus.edit.paste->trigger();
    QCoreApplication::processEvents();
    const QString before = test.editor()->text();
    QString after = before;
    after.replace(QLatin1Char('^'), QLatin1Char('~'));
    // What the disk may hold at any instant: the page before an edit or after it.
    QStringList pages = {before, after};

    // What a kill leaves at each change Qt reports, and once it is done.
    std::vector<std::unique_ptr<QTemporaryDir>> kills;
    const QMetaObject::Connection probe = connect(test.editor()->document(), &QTextDocument::contentsChange, this,
                                                  [&] { kills.push_back(killNow(test)); });
    if (how == QLatin1String("replace all")) {
        test.window->replacer->setFindText(QStringLiteral("^"));
        test.window->replacer->setReplaceText(QStringLiteral("~"));
        test.select(0, 0);
        QVERIFY(withModal<QMessageBox>([&] { test.window->replacer->replaceAll(); },
                                       [](QMessageBox *box) { box->accept(); }));
    } else {
        if (how == QLatin1String("paste and set")) {
            QGuiApplication::clipboard()->setText(largeText(40'000));
            test.window->menus.edit.paste->trigger();
            pages.append(test.editor()->text());
        }
        test.editor()->setPlainText(after);
        QCoreApplication::processEvents();
    }
    disconnect(probe);
    QVERIFY(test.editor()->text() == after);
    QVERIFY(!kills.empty());
    kills.push_back(killNow(test));
    for (std::size_t i = 0; i < kills.size(); ++i) {
        const auto next = startIn(kills[i]->path());
        const QString back = next->pageEditor->text();
        QVERIFY2(
            pages.contains(back),
            qPrintable(
                QStringLiteral("kill %1 of %2 gave back %3 characters").arg(i).arg(kills.size()).arg(back.size())));
    }
    // The last kill, after the change, gives back the new text.
    QVERIFY(startIn(kills.back()->path())->pageEditor->text() == after);
}

void RecoveryTest::cleanEndLeavesNothing()
{
    QTemporaryDir folder;
    {
        auto window = startIn(folder.path());
        typeText(window->pageEditor, QStringLiteral("текст"));
        // Makes sure there was a record at all; otherwise the empty folder below would prove
        // nothing.
        QVERIFY(!records(folder.path()).isEmpty());
        window->close();
    }
    QCOMPARE(records(folder.path()), QStringList());
    auto next = startIn(folder.path());
    QCOMPARE(next->pageEditor->text(), QString());
    QCOMPARE(next->currentFileName, app::UntitledFileName);
    QCOMPARE(next->statusPanels->panelText(0), app::UntitledFileName);
}

void RecoveryTest::saveLeavesNothingToRecover()
{
    TestWindow test;
    const QString page = test.folder.filePath(QStringLiteral("saved.lrk"));
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    test.window->openGivenDocument(page);
    typeText(test.editor(), QStringLiteral("abc"));
    test.window->menus.file.save->trigger();
    const auto disk = killNow(test);
    const auto next = startIn(disk->path());
    QCOMPARE(next->pageEditor->text(), QString());
    QCOMPARE(next->currentFileName, app::UntitledFileName);
}

void RecoveryTest::changesAreSyncedWithinASecond_data()
{
    QTest::addColumn<bool>("afterOpen");
    QTest::newRow("typing") << false;
    // The whole page goes to a new generation in the background; its sync
    // is slow, as a large page's is.
    QTest::newRow("typing right after opening a large page") << true;
}

void RecoveryTest::changesAreSyncedWithinASecond()
{
    QFETCH(bool, afterOpen);
    TestWindow test;
    QTRY_VERIFY(test.window->recoveryJournal()->isActive());
    test.window->recoveryJournal()->waitForDisk();
    watchSyncs(test.folder.path());
    PageSyncMs = 1500;
    OtherSyncMs = 50;
    const QString page = test.folder.filePath(QStringLiteral("page.lrk"));
    if (afterOpen) {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("a line of a large page ^br^\r\n").repeated(60'000));
    }
    for (int round = 0; round < 3; ++round) {
        if (afterOpen)
            test.window->openGivenDocument(page);
        QTest::keyClick(test.editor(), Qt::Key_A);
        const qint64 typed = Clock.elapsed();
        const QString record = QFileInfo(test.window->recoveryJournal()->path()).canonicalFilePath();
        // A sync of the file that took the key, begun after it.
        const auto synced = [&] {
            for (const SyncCall &call : syncLog()) {
                if (call.startMs >= typed && call.path == record)
                    return call.endMs;
            }
            return qint64(-1);
        };
        QTRY_VERIFY_WITH_TIMEOUT(synced() >= 0, 5000);
        QVERIFY2(synced() - typed <= 1000,
                 qPrintable(QStringLiteral("round %1: %2 ms").arg(round).arg(synced() - typed)));
    }
}

void RecoveryTest::largePageGoesToDiskInPieces()
{
    // A kernel without preemption gives the core away only between large
    // pieces of one write, so a repaint that wakes on that core waits.
    app::SetRecoveryFileCalls({&measuredWrite, &::fdatasync});
    TestWindow test;
    test.window->recoveryJournal()->waitForDisk();
    const QString page = test.folder.filePath(QStringLiteral("page.lrk"));
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // With a line break counted as one character, 60,000 lines of 28 characters make 1,680,000
    // characters or 3,360,000 bytes in the record, at least 13 pieces of 256 KiB.
    file.write(QByteArray("a line of a large page ^br^\r\n").repeated(60'000));
    file.close();
    // Reset after the start's own writes are done and before the page is opened, so that those are
    // not counted with the page.
    LargestWrite = 0;
    BytesWritten = 0;
    test.window->openGivenDocument(page);
    const qsizetype pageLength = test.editor()->text().size();
    test.window->recoveryJournal()->waitForDisk();
    QCoreApplication::processEvents();
    // The whole page went out, two bytes a character, in pieces of 256 KiB.
    QVERIFY2(BytesWritten >= size_t(pageLength) * 2, qPrintable(QString::number(BytesWritten)));
    QVERIFY2(LargestWrite <= 256 * 1024, qPrintable(QString::number(LargestWrite)));
    // With the file gone, the page can come back only from those pieces.
    typeText(test.editor(), QStringLiteral("x"));
    const QString shown = test.editor()->text();
    const auto disk = killNow(test);
    QFile::remove(page);
    const auto next = startIn(disk->path());
    QVERIFY(next->pageEditor->text() == shown);
}

void RecoveryTest::recordGoesOnlyOnceItsSuccessorIsOnDisk_data()
{
    QTest::addColumn<QString>("replaced");
    QTest::newRow("record brought back at start") << "abandoned";
    QTest::newRow("generation after an open") << "generation";
    QTest::newRow("generation after opening a large page") << "large";
}

void RecoveryTest::recordGoesOnlyOnceItsSuccessorIsOnDisk()
{
    QFETCH(QString, replaced);
    QTemporaryDir folder;
    const QString abandoned = folder.filePath(QStringLiteral("recovery-1-1-1.rec"));
    if (replaced == QLatin1String("abandoned")) {
        QFile record(abandoned);
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write(app::EncodeRecoveryHeader()
                     + app::EncodeRecoverySnapshot(app::UntitledFileName, QStringLiteral("unsaved"), 0, false));
    }
    const QString page = folder.filePath(QStringLiteral("page.lrk"));
    {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("a line of a page ^br^\r\n").repeated(replaced == QLatin1String("large") ? 60'000 : 1));
    }
    watchSyncs(folder.path());
    HoldSyncs = replaced == QLatin1String("abandoned");
    auto window = startIn(folder.path());
    const SyncsReleased release;
    window->show();
    QString old = abandoned;
    if (replaced != QLatin1String("abandoned")) {
        window->recoveryJournal()->waitForDisk();
        QCoreApplication::processEvents();
        old = window->recoveryJournal()->path();
        HoldSyncs = true;
        window->openGivenDocument(page);
        if (replaced == QLatin1String("large"))
            QTRY_VERIFY(window->recoveryJournal()->path() != old);
    }
    const QString successor = window->recoveryJournal()->path();
    QVERIFY(successor != old);
    // While nothing reaches the disk, the record that holds the page stays.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(QFile::exists(old));

    HoldSyncs = false;
    QTRY_VERIFY(!QFile::exists(old));
    const QString oldName = QFileInfo(old).fileName();
    const QString folderPath = QFileInfo(folder.path()).canonicalFilePath();
    // The folder is synced after the record went.
    const auto folderSyncedAfter = [&] {
        const std::vector<SyncCall> log = syncLog();
        return std::any_of(log.begin(), log.end(), [&](const SyncCall &call) {
            return call.path == folderPath && !call.recordsAtStart.contains(oldName);
        });
    };
    QTRY_VERIFY(folderSyncedAfter());
    // Before it went: the successor synced, then the folder that names it.
    const std::vector<SyncCall> log = syncLog();
    const auto successorSynced = std::find_if(log.begin(), log.end(), [&](const SyncCall &call) {
        return call.path == QFileInfo(successor).canonicalFilePath() && call.recordsAtEnd.contains(oldName);
    });
    QVERIFY(successorSynced != log.end());
    QVERIFY(std::any_of(log.begin(), log.end(), [&](const SyncCall &call) {
        return call.path == folderPath && call.startMs >= successorSynced->endMs
            && call.recordsAtStart.contains(QFileInfo(successor).fileName()) && call.recordsAtEnd.contains(oldName);
    }));
}

void RecoveryTest::failingDiskTurnsTheRecordOffUntilItWorks_data()
{
    QTest::addColumn<bool>("syncsFail");
    QTest::newRow("full disk") << false;
    QTest::newRow("failing syncs") << true;
}

void RecoveryTest::failingDiskTurnsTheRecordOffUntilItWorks()
{
    QFETCH(bool, syncsFail);
    TestWindow test;
    typeText(test.editor(), QStringLiteral("abc"));
    test.window->recoveryJournal()->waitForDisk();
    app::SetRecoveryFileCalls({&failingWrite, &failingSync});
    (syncsFail ? FailSyncsWith : FailWritesWith) = syncsFail ? EIO : ENOSPC;
    typeText(test.editor(), QStringLiteral("d"));
    QCOMPARE(test.editor()->text(), QStringLiteral("abcd"));
    QTRY_VERIFY(!test.window->recoveryJournal()->isActive());
    const QString sentence = test.window->statusPanels->panel(0)->toolTip();
    QVERIFY(sentence.contains(QStringLiteral("отключена")));
    QCOMPARE(sentence.count(QStringLiteral("отключена")), 1);

    // The record stays locked while the editor runs: a second editor on
    // the same folder leaves this one's page alone.
    {
        auto second = startIn(test.folder.path());
        QCOMPARE(second->pageEditor->text(), QString());
        second->close();
    }
    QVERIFY(!records(test.folder.path()).isEmpty());

    // The member types on; that the record is off stays in sight.
    typeText(test.editor(), QStringLiteral("efg"));
    auto *mark = test.window->statusPanels->findChild<QLabel *>(QStringLiteral("recordOffMark"));
    QVERIFY(mark);
    QVERIFY(mark->isVisible());
    QCOMPARE(mark->toolTip(), sentence);
    // Neither the sentence nor the document's name runs under it.
    QVERIFY(test.window->statusPanels->panel(0)->contentsRect().right() < mark->x());

    // Once the disk takes writes again, the record starts over with the
    // whole page, typed meanwhile included.
    FailWritesWith = 0;
    FailSyncsWith = 0;
    QTRY_VERIFY_WITH_TIMEOUT(test.window->recoveryJournal()->isActive() && !mark->isVisible(), 10000);
    QVERIFY(test.window->statusPanels->panel(0)->toolTip().contains(QStringLiteral("возобновлена")));
    // The record the failure left goes, now that the new one is on disk.
    QTRY_COMPARE(records(test.folder.path()),
                 QStringList{QFileInfo(test.window->recoveryJournal()->path()).fileName()});
    test.window->recoveryJournal()->waitForDisk();
    {
        const auto disk = killNow(test);
        const auto next = startIn(disk->path());
        QCOMPARE(next->pageEditor->text(), QStringLiteral("abcdefg"));
    }
    test.window->close();
    test.window.reset();
    QCOMPARE(records(test.folder.path()), QStringList());
}

void RecoveryTest::damagedAndRunningRecordsAreLeftAlone()
{
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("recovery-100-1-1.rec"));
    QFile garbage(damaged);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(300, 'x'));
    garbage.close();

    // Another editor still running holds its record locked.
    const QString running = folder.filePath(QStringLiteral("recovery-200-2-1.rec"));
    QFile live(running);
    QVERIFY(live.open(QIODevice::WriteOnly));
    live.write(app::EncodeRecoveryHeader()
               + app::EncodeRecoverySnapshot(app::UntitledFileName, QStringLiteral("чужой"), 0, false));
    live.flush();
    QCOMPARE(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);

    auto window = startIn(folder.path());
    QCOMPARE(window->pageEditor->text(), QString());
    QVERIFY(QFile::exists(running));
    QVERIFY(!QFile::exists(damaged));
    QVERIFY(QFile::exists(damaged + QStringLiteral(".damaged")));
    QVERIFY(window->statusPanels->panel(0)->toolTip().contains(damaged + QStringLiteral(".damaged")));
}

void RecoveryTest::recordsAreReadAnEntryAtATime_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("movedAside");
    // Sparse files: a record read whole would not fit in the memory the
    // reading process is given.
    QTest::newRow("cut short by a tail of zeros") << (qint64(2) << 30) << false;
    // Larger than any record an editor writes: it was not written whole.
    QTest::newRow("regression: too large to read aborted every start") << (qint64(6) << 30) << true;
}

void RecoveryTest::recordsAreReadAnEntryAtATime()
{
    QFETCH(qint64, size);
    QFETCH(bool, movedAside);
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("recovery-100-1-1.rec"));
    const QString aside = record + QStringLiteral(".damaged");
    writeFile(record, unsavedRecord(QStringLiteral("несохранённый текст")));
    QVERIFY(QFile::resize(record, size));

    // Codes apart from those a failed child ends with (1 under the sanitizers).
    enum Found { MovedAside = 10, BroughtBack, Other };
    const int found = runWithLittleMemory([&] {
        const app::AbandonedRecord abandoned = app::RecoveryJournal::takeAbandoned(folder.path());
        if (abandoned.movedAside == QStringList{aside} && abandoned.page.status != app::RecoveredPage::Page)
            return MovedAside;
        if (abandoned.movedAside.isEmpty() && abandoned.page.text == QStringLiteral("несохранённый текст"))
            return BroughtBack;
        return Other;
    });
    QCOMPARE(found, movedAside ? MovedAside : BroughtBack);

    // The editor starts, and says where the record it could not read is.
    if (movedAside) {
        QVERIFY(QFile::exists(aside));
        QVERIFY(!QFile::exists(record));
        QVERIFY(QFile::rename(aside, record));
    }
    const auto window = startIn(folder.path());
    QCOMPARE(window->pageEditor->text(), movedAside ? QString() : QStringLiteral("несохранённый текст"));
    QCOMPARE(QFile::exists(aside), movedAside);
    QCOMPARE(window->statusPanels->panel(0)->toolTip().contains(aside), movedAside);
}

void RecoveryTest::changesAgainstAFileChangedSinceAreKeptAside_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("typed");
    // Until the whole page is in the record, it holds the file's size and
    // time and the changes made to the file's text.
    QTest::newRow("regression: typed after an open") << false << true;
    QTest::newRow("regression: typed after a save") << true << true;
    QTest::newRow("nothing typed after an open") << false << false;
}

void RecoveryTest::changesAgainstAFileChangedSinceAreKeptAside()
{
    QFETCH(bool, saved);
    QFETCH(bool, typed);
    TestWindow test;
    const QString page = test.folder.filePath(QStringLiteral("page.lrk"));
    writeFile(page, QByteArray("a line of a large page ^br^\r\n").repeated(60'000));
    app::RecoveryJournal *journal = test.window->recoveryJournal();
    test.window->openGivenDocument(page);
    if (saved) {
        journal->waitForDisk();
        QTRY_VERIFY(!journal->path().endsWith(QStringLiteral("-1.rec")));
        typeText(test.editor(), QStringLiteral("до "));
        test.window->menus.file.save->trigger();
    }
    const QString recordPath = journal->path();
    if (typed)
        typeText(test.editor(), QStringLiteral("новое"));
    // Still the generation that refers to the file.
    QCOMPARE(journal->path(), recordPath);
    const auto disk = killNow(test);
    const QString record = disk->filePath(QFileInfo(recordPath).fileName());
    QVERIFY(QFile::exists(record));
    // Another program changes the file before the next start.
    writeFile(page, "changed by another program");

    const auto next = startIn(disk->path());
    QCoreApplication::processEvents();
    const QString aside = record + QStringLiteral(".damaged");
    QCOMPARE(QFile::exists(aside), typed);
    QCOMPARE(next->statusPanels->panel(0)->toolTip().contains(aside), typed);
    QVERIFY(!QFile::exists(record));
    QCOMPARE(next->pageEditor->text(), QString());
}

void RecoveryTest::leftoverPartsGoAtTheNextStart_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("removed");
    // An editor locks a part before it writes its first byte, and holds
    // the lock until it names or removes it.
    QTest::newRow("regression: left by an editor that ended") << 4096 << false << 0 << true;
    QTest::newRow("written by a running editor") << 4096 << true << 3600 << false;
    QTest::newRow("made by an editor about to lock it") << 0 << false << 0 << false;
    QTest::newRow("empty and an hour old") << 0 << false << 3600 << true;
}

void RecoveryTest::leftoverPartsGoAtTheNextStart()
{
    QFETCH(int, bytes);
    QFETCH(bool, locked);
    QFETCH(int, age);
    QFETCH(bool, removed);
    QTemporaryDir folder;
    const QString partPath = folder.filePath(QStringLiteral("recovery-300-3-2.rec.part"));
    QFile part(partPath);
    QVERIFY(part.open(QIODevice::WriteOnly));
    QCOMPARE(part.write(QByteArray(bytes, 'p')), qint64(bytes));
    QVERIFY(part.flush());
    QVERIFY(part.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    if (locked)
        QCOMPARE(::flock(part.handle(), LOCK_EX | LOCK_NB), 0);
    else
        part.close();

    const auto window = startIn(folder.path());
    QCOMPARE(QFile::exists(partPath), !removed);
}

void RecoveryTest::partOfAnOpenCutShortGoesAtTheNextStart()
{
    TestWindow test;
    const QString page = test.folder.filePath(QStringLiteral("page.lrk"));
    writeFile(page, QByteArray("a line of a large page ^br^\r\n").repeated(60'000));
    test.window->openGivenDocument(page);
    // The whole page is written on the worker; the end comes before the
    // window takes it as its record.
    test.window->recoveryJournal()->waitForDisk();
    test.window->keepRecoveryRecord();
    test.window.reset();
    const QStringList left = QDir(test.folder.path()).entryList({QStringLiteral("recovery-*.part")}, QDir::Files);
    QCOMPARE(left.size(), 1);
    QVERIFY(QFileInfo(test.folder.filePath(left.constFirst())).size() > 2'000'000);

    const auto next = startIn(test.folder.path());
    QCOMPARE(QDir(test.folder.path()).entryList({QStringLiteral("recovery-*.part")}, QDir::Files), QStringList());
}

void RecoveryTest::severalRecordsComeBackOneAtEachStart()
{
    QTemporaryDir folder;
    const auto writeRecord = [&](const QString &name, const QString &text, const QDateTime &time) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(app::EncodeRecoveryHeader() + app::EncodeRecoverySnapshot(app::UntitledFileName, text, 0, false));
        file.close();
        // Closing first puts the text in the file, so no later write changes the time set here.
        // ReadWrite keeps the content, where WriteOnly alone would empty the file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const QDateTime now = QDateTime::currentDateTime();
    writeRecord(QStringLiteral("recovery-1-1-1.rec"), QStringLiteral("older"), now.addSecs(-60));
    writeRecord(QStringLiteral("recovery-2-2-1.rec"), QStringLiteral("newer"), now.addSecs(-30));

    // Newest first by modification time: 30 seconds old, then 60, then nothing left.
    for (const QString expected : {QStringLiteral("newer"), QStringLiteral("older"), QString()}) {
        auto window = startIn(folder.path());
        QCOMPARE(window->pageEditor->text(), expected);
        // The record brought back goes once the event loop runs.
        QCoreApplication::processEvents();
        // Killed again: its own record stays, and comes first next time,
        // so it is closed cleanly here.
        window->close();
    }
    QCOMPARE(records(folder.path()), QStringList());
}

void RecoveryTest::recoveredPageIsSaidWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("save");
    QTest::newRow("narrow window, two edits") << 500 << false;
    QTest::newRow("wide window, two edits") << 1280 << false;
    QTest::newRow("saved") << 825 << true;
}

void RecoveryTest::recoveredPageIsSaidWhole()
{
    QFETCH(int, width);
    QFETCH(bool, save);
    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("page.lrk"));
    {
        QFile record(folder.filePath(QStringLiteral("recovery-1-1-1.rec")));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write(app::EncodeRecoveryHeader()
                     + app::EncodeRecoverySnapshot(page, QStringLiteral("unsaved"), 7, false));
    }
    auto window = startIn(folder.path());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->resize(width, 542);
    QLabel *panel = window->statusPanels->panel(0);
    const QString sentence = panel->toolTip();
    QVERIFY(sentence.startsWith(QStringLiteral("Несохранённый текст восстановлен")));
    QVERIFY(sentence.endsWith(QLatin1Char('.')));
    // The panel shows its first words, as many as fit.
    const auto shownWhole = [&] {
        const QString shown = panel->text();
        QString words = shown;
        if (words.endsWith(QChar(0x2026)))
            words.chop(1);
        return !words.trimmed().isEmpty() && sentence.startsWith(words)
            && panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width();
    };
    QTRY_VERIFY(shownWhole());

    QTest::keyClick(window->pageEditor, Qt::Key_X);
    QCOMPARE(panel->toolTip(), sentence);
    QVERIFY(shownWhole());
    if (save) {
        window->menus.file.save->trigger();
    } else {
        QTest::keyClick(window->pageEditor, Qt::Key_Y);
    }
    QCOMPARE(window->statusPanels->panelText(0), page);
    QCOMPARE(panel->toolTip(), QString());
}

void RecoveryTest::pageGivenAtStartLeavesTheRecordForTheNextStart()
{
    QTemporaryDir folder;
    {
        QFile record(folder.filePath(QStringLiteral("recovery-1-1-1.rec")));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write(app::EncodeRecoveryHeader()
                     + app::EncodeRecoverySnapshot(app::UntitledFileName, QStringLiteral("unsaved"), 0, false));
    }
    const QString page = folder.filePath(QStringLiteral("given.lrk"));
    {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("given page");
    }
    {
        // As the program does with a page named on its command line: opened
        // before the event loop runs.
        auto window = startIn(folder.path());
        QCOMPARE(window->pageEditor->text(), QStringLiteral("unsaved"));
        window->openGivenDocument(page);
        QCOMPARE(window->pageEditor->text(), QStringLiteral("given page"));
        QVERIFY(window->statusPanels->panel(0)->toolTip().contains(QStringLiteral("следующем запуске")));
        QTest::qWait(50);
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("recovery-1-1-1.rec"))));
        window->close();
    }
    auto next = startIn(folder.path());
    QCOMPARE(next->pageEditor->text(), QStringLiteral("unsaved"));
    QTest::qWait(50);
    next->close();
    next.reset();
    QCOMPARE(records(folder.path()), QStringList());
}

void RecoveryTest::recordsLeftInTheConfigFolderComeBack_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("regression: left there by an earlier version") << false;
    QTest::newRow("held by an earlier version still running") << true;
}

void RecoveryTest::recordsLeftInTheConfigFolderComeBack()
{
    QFETCH(bool, running);
    QTemporaryDir root;
    const QString config = root.filePath(QStringLiteral("config/larkspire-editor"));
    const QString state = root.filePath(QStringLiteral("state/larkspire-editor"));
    QVERIFY(QDir().mkpath(config));
    const QString old = QDir(config).filePath(QStringLiteral("recovery-1-1-1.rec"));
    const QString text = QStringLiteral("текст из папки настроек");
    QFile record(old);
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write(unsavedRecord(text));
    QVERIFY(record.flush());
    if (running)
        QCOMPARE(::flock(record.handle(), LOCK_EX | LOCK_NB), 0);
    else
        record.close();

    watchSyncs(state);
    HoldSyncs = !running;
    auto window = startWithStateFolder(config, state);
    const SyncsReleased release;
    QVERIFY(window->recoveryJournal()->path().startsWith(state + QLatin1Char('/')));
    if (running) {
        QCOMPARE(window->pageEditor->text(), QString());
        window->close();
        window.reset();
        QCOMPARE(records(config), QStringList{QStringLiteral("recovery-1-1-1.rec")});
        return;
    }
    QCOMPARE(window->pageEditor->text(), text);
    QVERIFY(window->statusPanels->panel(0)->toolTip().startsWith(QStringLiteral("Несохранённый текст восстановлен")));
    // It stays until its page is on disk in the state folder.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(QFile::exists(old));
    HoldSyncs = false;
    QTRY_VERIFY(!QFile::exists(old));
    QCOMPARE(records(config), QStringList());

    // Killed now: the page comes back from the state folder.
    window->recoveryJournal()->waitForDisk();
    window->keepRecoveryRecord();
    window.reset();
    const auto next = startWithStateFolder(config, state);
    QCOMPARE(next->pageEditor->text(), text);
}

void RecoveryTest::stateFolderThatCannotBeMadeTurnsTheRecordOff()
{
    QTemporaryDir root;
    const QString config = root.filePath(QStringLiteral("config"));
    // A file where the state base folder is to be.
    writeFile(root.filePath(QStringLiteral("state")), "not a folder");
    auto window = startWithStateFolder(config, root.filePath(QStringLiteral("state/larkspire-editor")));
    QVERIFY(!window->recoveryJournal()->isActive());
    QVERIFY(window->statusPanels->panel(0)->toolTip().startsWith(
        QStringLiteral("Запись для восстановления текста отключена: ")));
    QVERIFY(!window->findChild<QLabel *>(QStringLiteral("recordOffMark"))->isHidden());
    typeText(window->pageEditor, QStringLiteral("правка"));
    QCOMPARE(window->pageEditor->text(), QStringLiteral("правка"));
}

QTEST_MAIN(RecoveryTest)
#include "RecoveryTest.moc"
