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
    for (const QString &name : records(test.folder.path()))
        QFile::copy(test.folder.filePath(name), copy->filePath(name));
    return copy;
}

std::unique_ptr<app::MainWindow> startIn(const QString &folder)
{
    return std::make_unique<app::MainWindow>(QDir(folder).filePath(QStringLiteral("Settings.ini")));
}

std::atomic<int> SyncCount{0};
std::atomic<int> FailWritesWith{0};

int countingSync(int fd)
{
    ++SyncCount;
    return ::fdatasync(fd);
}

std::atomic<size_t> LargestWrite{0};
std::atomic<size_t> BytesWritten{0};

ssize_t measuredWrite(int fd, const void *data, size_t size)
{
    size_t largest = LargestWrite.load();
    while (size > largest && !LargestWrite.compare_exchange_weak(largest, size)) {
    }
    const ssize_t written = ::write(fd, data, size);
    if (written > 0)
        BytesWritten += size_t(written);
    return written;
}

ssize_t failingWrite(int fd, const void *data, size_t size)
{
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

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        app::SetRecoveryFileCalls(app::DefaultRecoveryFileCalls());
        FailWritesWith = 0;
    }

    void killedAtAnyStepComesBack_data();
    void killedAtAnyStepComesBack();
    void cleanEndLeavesNothing();
    void saveLeavesNothingToRecover();
    void changesAreSyncedWithinASecond();
    void largePageGoesToDiskInPieces();
    void failingDiskTurnsTheRecordOff();
    void damagedAndRunningRecordsAreLeftAlone();
    void recordsAreReadAnEntryAtATime_data();
    void recordsAreReadAnEntryAtATime();
    void changesAgainstAFileChangedSinceAreKeptAside_data();
    void changesAgainstAFileChangedSinceAreKeptAside();
    void leftoverPartsGoAtTheNextStart_data();
    void leftoverPartsGoAtTheNextStart();
    void partOfAnOpenCutShortGoesAtTheNextStart();
    void severalRecordsComeBackOneAtEachStart();
    void pageGivenAtStartLeavesTheRecordForTheNextStart();
};

void RecoveryTest::killedAtAnyStepComesBack_data()
{
    QTest::addColumn<bool>("named");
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
        [&] { test.select(0, 3); test.press(Qt::Key_Delete); },
        [&] {
            QGuiApplication::clipboard()->setText(QStringLiteral("вставка\nв две строки"));
            test.window->pasteAction->trigger();
        },
        [&] {
            // Replace All sets the whole text at once.
            test.window->replacer->setFindText(QStringLiteral("^"));
            test.window->replacer->setReplaceText(QStringLiteral("~"));
            test.select(0, 0);
            QVERIFY(withModal<QMessageBox>([&] { test.window->replacer->replaceAll(); },
                                           [](QMessageBox *box) { box->accept(); }));
        },
        [&] { test.window->undoAction->trigger(); },
        [&] { test.window->clearAction->trigger(); typeText(test.editor(), QStringLiteral("снова")); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        const QString shown = test.editor()->text();
        const int caret = test.editor()->textCursor().position();
        const auto disk = killNow(test);
        const auto next = startIn(disk->path());
        QVERIFY2(next->pageEditor->text() == shown, qPrintable(QStringLiteral("step %1: %2").arg(i).arg(next->pageEditor->text())));
        QCOMPARE(next->currentFileName, name);
        QCOMPARE(next->pageEditor->textCursor().position(), caret);
        QVERIFY(next->statusPanels->panelText(0).contains(QStringLiteral("восстановлен")));
    }
}

void RecoveryTest::cleanEndLeavesNothing()
{
    QTemporaryDir folder;
    {
        auto window = startIn(folder.path());
        typeText(window->pageEditor, QStringLiteral("текст"));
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
    test.window->saveAction->trigger();
    const auto disk = killNow(test);
    const auto next = startIn(disk->path());
    QCOMPARE(next->pageEditor->text(), QString());
    QCOMPARE(next->currentFileName, app::UntitledFileName);
}

void RecoveryTest::changesAreSyncedWithinASecond()
{
    app::SetRecoveryFileCalls({&::write, &countingSync});
    TestWindow test;
    QTRY_VERIFY(test.window->recoveryJournal()->isActive());
    test.window->recoveryJournal()->waitForDisk();
    for (int round = 0; round < 2; ++round) {
        const int before = SyncCount;
        QElapsedTimer sinceChange;
        QTest::keyClick(test.editor(), Qt::Key_A);
        sinceChange.start();
        QTRY_VERIFY_WITH_TIMEOUT(SyncCount > before, 2000);
        QVERIFY2(sinceChange.elapsed() <= 1000, qPrintable(QString::number(sinceChange.elapsed())));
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
    file.write(QByteArray("a line of a large page ^br^\r\n").repeated(60'000));
    file.close();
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

void RecoveryTest::failingDiskTurnsTheRecordOff()
{
    TestWindow test;
    app::SetRecoveryFileCalls({&failingWrite, &::fdatasync});
    FailWritesWith = ENOSPC;
    typeText(test.editor(), QStringLiteral("a"));
    QCOMPARE(test.editor()->text(), QStringLiteral("a"));
    QVERIFY(!test.window->recoveryJournal()->isActive());
    const QString notice = test.window->statusPanels->panelText(0);
    QVERIFY(notice.contains(QStringLiteral("отключена")));
    QCOMPARE(notice.count(QStringLiteral("отключена")), 1);
    // The notice goes with the next edit and does not come again.
    typeText(test.editor(), QStringLiteral("bcd"));
    QCOMPARE(test.editor()->text(), QStringLiteral("abcd"));
    QCOMPARE(test.window->statusPanels->panelText(0), app::UntitledFileName);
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
    QVERIFY(window->statusPanels->panelText(0).contains(damaged + QStringLiteral(".damaged")));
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
    QCOMPARE(window->statusPanels->panelText(0).contains(aside), movedAside);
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
        test.window->saveAction->trigger();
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
    QCOMPARE(next->statusPanels->panelText(0).contains(aside), typed);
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
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const QDateTime now = QDateTime::currentDateTime();
    writeRecord(QStringLiteral("recovery-1-1-1.rec"), QStringLiteral("older"), now.addSecs(-60));
    writeRecord(QStringLiteral("recovery-2-2-1.rec"), QStringLiteral("newer"), now.addSecs(-30));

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
        QVERIFY(window->statusPanels->panelText(0).contains(QStringLiteral("следующем запуске")));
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

QTEST_MAIN(RecoveryTest)
#include "RecoveryTest.moc"
