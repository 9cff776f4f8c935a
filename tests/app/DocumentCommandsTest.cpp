/*
 * Drives New, Open, Save and Save As through the menu actions, shortcuts and dialogs, then checks
 * the bytes on disk together with the editor, the window title and the status panel. The tests
 * work in the folder of their own TestWindow, which writeBytes fills beforehand. A command that
 * opens a modal dialog does not return until it closes, so chooseFile and expectError pass the
 * command to withModal, whose callback answers the dialog meanwhile. A failing Open or Save As
 * needs both, nested: chooseFile answers the file dialog inside the trigger, and the outer handler
 * gets the error box that follows.
 */
#include "AppTestSupport.h"

#include "platform/StatusPanels.h"

#include <QFile>
#include <QAbstractItemView>
#include <QCompleter>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>

namespace {

// A file that cannot be opened reads as "<missing>", so a test that expects an empty file does not
// pass when there is none.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper only: the calling test is marked as failed but runs on, so
    // its later checks may fail as well.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Chooses `path` in the file dialog that `trigger` opens.
bool chooseFile(const std::function<void()> &trigger, const QString &path)
{
    const ModalOutcome outcome = withModal<QFileDialog>(trigger, [&](QFileDialog *dialog) {
        // As a member types it: into the name box, once it has the focus. A
        // name typed without the focus leaves the offered file selected in
        // the list, and the dialog would return that file.
        auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        nameEdit->setFocus();
        QTRY_VERIFY(nameEdit->hasFocus());
        nameEdit->setText(path);
        // QFileDialog declares accept protected, so it is called through QDialog, where it is
        // public. The call is virtual and still runs the file dialog's own handling of the name.
        static_cast<QDialog *>(dialog)->accept();
    });
    return bool(outcome);
}

// Expects the error box with `text` while `trigger` runs.
bool expectError(const std::function<void()> &trigger, const QString &text)
{
    // Set from inside the callback. It stays false if no box comes, so a missing box and a wrong
    // one both make the function return false.
    bool matched = false;
    const ModalOutcome outcome = withModal<QMessageBox>(trigger, [&](QMessageBox *box) {
        matched = box->text() == text && box->windowTitle() == app::ApplicationTitle
               && box->icon() == QMessageBox::Critical;
        if (!matched)
            qWarning() << "error box:" << box->windowTitle() << box->text();
        box->accept();
    });
    return outcome && matched;
}

const QString untitledTitle = QStringLiteral("Без имени.lrk - Larkspire Page Editor");

} // namespace

class DocumentCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // The type list shows each description alone, as the filter gives it,
    // and each still picks its files: page documents first, then all files,
    // names without a dot included.
    void fileDialogsListTheTypesByTheirDescription_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("Open") << true;
        QTest::newRow("Save As") << false;
    }

    void fileDialogsListTheTypesByTheirDescription()
    {
        QFETCH(bool, open);

        TestWindow w;
        // One file for each case: the document extension, another extension, and a name without a
        // dot, which "*.*" taken literally would miss.
        for (const char *name : {"page.lrk", "notes.txt", "README"})
            writeBytes(w.folder.filePath(QLatin1String(name)), "text");
        QStringList types;
        QStringList pagesShown;
        QStringList allShown;
        const auto shownFiles = [](QFileDialog *dialog) {
            auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QStringList names;
            // Rows are counted under the list's root index, the folder on show, and not under the
            // model's root. Without a list view the loop does not start and the result is empty.
            for (int row = 0; list && row < list->model()->rowCount(list->rootIndex()); ++row)
                names << list->model()->index(row, 0, list->rootIndex()).data().toString();
            names.sort();
            return names;
        };
        const ModalOutcome outcome = withModal<QFileDialog>(
            [&] { (open ? w.window->menus.file.open : w.window->menus.file.saveAs)->trigger(); },
            [&](QFileDialog *dialog) {
                dialog->setDirectory(w.folder.path());
                auto *typeList = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
                QVERIFY(typeList);
                for (int i = 0; i < typeList->count(); ++i)
                    types << typeList->itemText(i);
                // The file system model fills in the background, so the list is polled. It must
                // hold exactly one name, which means notes.txt and README were filtered out.
                QTRY_COMPARE(shownFiles(dialog), (QStringList{"page.lrk"}));
                pagesShown = shownFiles(dialog);
                // The member picks the second type.
                QTest::keyClick(typeList, Qt::Key_Down);
                // README appears only under the second type, so waiting for it makes sure the new
                // filter is in effect before the list is copied.
                QTRY_VERIFY(shownFiles(dialog).contains(QStringLiteral("README")));
                allShown = shownFiles(dialog);
                dialog->reject();
            });
        QVERIFY(outcome);
        QCOMPARE(types, (QStringList{"Текстовый файл Larkspire", "Все файлы (*.*)"}));
        QCOMPARE(pagesShown, (QStringList{"page.lrk"}));
        for (const char *name : {"page.lrk", "notes.txt", "README"})
            QVERIFY2(allShown.contains(QLatin1String(name)), name);
    }

    void openConvertsLineBreaksAndStopsAtNul()
    {
        TestWindow w;
        const QString path = w.folder.filePath(QStringLiteral("page.lrk"));
        // The length is given because the bytes hold a NUL, where a plain C string would end: 15
        // bytes come before it, the NUL is the 16th and "tail" makes 20. CR LF, a lone CR and a
        // lone LF each become one break, while LF CR and CR CR LF become two each, which gives the
        // empty lines after d and e.
        writeBytes(path, QByteArray("a\r\nb\rc\nd\n\re\r\r\nf\0tail", 20));
        QVERIFY(chooseFile([&] { w.press(Qt::CTRL | Qt::Key_O); }, path));
        QCOMPARE(w.editor()->text(), QStringLiteral("a\nb\nc\nd\n\ne\n\nf"));
        QCOMPARE(w.window->windowTitle(), QStringLiteral("page.lrk - Larkspire Page Editor"));
        QCOMPARE(w.window->statusPanels->panelText(0), path);
        QCOMPARE(w.window->currentFileName, path);

        QSignalSpy saved(w.window->menus.file.save, &QAction::triggered);
        w.press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(saved.count(), 1);
        // A break is written as CR LF whatever it was in the file, so the lone CR after b and the
        // lone LF after c come back as two bytes. What followed the NUL is gone.
        QCOMPARE(readBytes(path), QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\nf"));
    }

    void aNameThatLooksLikeMarkupIsShownAsSpelt()
    {
        TestWindow w;
        const QString path = w.folder.filePath(QStringLiteral("<i>page.lrk"));
        writeBytes(path, QByteArray("text"));
        QVERIFY(chooseFile([&] { w.press(Qt::CTRL | Qt::Key_O); }, path));
        QCOMPARE(w.window->statusPanels->panelText(0), path);
        // Read as markup, the name would be drawn as a shorter italic "page.lrk".
        auto *panel = w.window->statusPanels->findChild<QLabel *>(QStringLiteral("panel0"));
        QVERIFY(panel);
        QVERIFY(panel->sizeHint().width() >= panel->fontMetrics().horizontalAdvance(path));
    }

    void everyByteSurvivesARoundTrip()
    {
        TestWindow w;
        QByteArray bytes;
        // Byte 0 is left out because reading stops there, CR and LF because lone breaks are
        // rewritten. The other 253 values go in once each.
        for (int b = 1; b < 256; ++b) {
            if (b != '\r' && b != '\n')
                bytes += char(b);
        }
        bytes += "\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\n"; // "Привет" and a final break
        const QString path = w.folder.filePath(QStringLiteral("bytes.lrk"));
        writeBytes(path, bytes);
        QVERIFY(chooseFile([&] { w.window->menus.file.open->trigger(); }, path));
        QVERIFY(w.editor()->text().contains(QStringLiteral("\nПривет\n")));
        // The blocks are the run of 253 characters, the Cyrillic word, and the empty line after
        // the final break. A fourth would mean that some control byte was taken for a line break.
        QCOMPARE(w.editor()->document()->blockCount(), 3);
        const QString copy = w.folder.filePath(QStringLiteral("copy.lrk"));
        QVERIFY(chooseFile([&] { w.window->menus.file.saveAs->trigger(); }, copy));
        QCOMPARE(readBytes(copy), bytes);
        QCOMPARE(w.window->windowTitle(), QStringLiteral("copy.lrk - Larkspire Page Editor"));
    }

    void saveOnAnUntitledDocumentAsksForAName()
    {
        TestWindow w;
        w.editor()->setText(QStringLiteral("one\ntwo"));
        // Cancelled: nothing written, still untitled.
        QVERIFY(withModal<QFileDialog>([&] { w.press(Qt::CTRL | Qt::Key_S); },
                                       [](QFileDialog *dialog) { dialog->reject(); }));
        QCOMPARE(w.window->windowTitle(), untitledTitle);
        QCOMPARE(w.files(), QStringList());

        // A name without extension gets ".lrk".
        QVERIFY(withModal<QFileDialog>([&] { w.press(Qt::CTRL | Qt::Key_S); },
                                       [&](QFileDialog *dialog) {
                                           dialog->setDirectory(w.folder.path());
                                           // Only a bare name is typed here, so the folder set
                                           // just before decides where the file goes.
                                           auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                                           name->setText(QStringLiteral("page"));
                                           static_cast<QDialog *>(dialog)->accept();
                                       }));
        const QString saved = w.folder.filePath(QStringLiteral("page.lrk"));
        QCOMPARE(readBytes(saved), QByteArray("one\r\ntwo"));
        QCOMPARE(w.window->windowTitle(), QStringLiteral("page.lrk - Larkspire Page Editor"));

        // Named: Ctrl+S writes at once, with no dialog.
        w.editor()->setText(QStringLiteral("three\n"));
        w.press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(readBytes(saved), QByteArray("three\r\n"));

        // Clear keeps the name; saving writes an empty file.
        w.window->menus.edit.clear->trigger();
        w.press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(readBytes(saved), QByteArray());
        QCOMPARE(w.window->windowTitle(), QStringLiteral("page.lrk - Larkspire Page Editor"));

        // The save dialog offers the last name again.
        QVERIFY(withModal<QFileDialog>([&] { w.window->menus.file.saveAs->trigger(); },
                                       [&](QFileDialog *dialog) {
                                           QCOMPARE(dialog->selectedFiles().value(0), saved);
                                           dialog->reject();
                                       }));
    }

    // Keys handled in the same round of window-system events as the Open
    // dialog's Enter, while the completion pop-up may still be up, land in
    // the page opened, after the page is read.
    void keysRightAfterEnterReachTheOpenedPage_data()
    {
        QTest::addColumn<bool>("completionShown");
        QTest::newRow("completion pop-up open at Enter") << true;
        QTest::newRow("no completion pop-up") << false;
    }

    void keysRightAfterEnterReachTheOpenedPage()
    {
        QFETCH(bool, completionShown);
        TestWindow w;
        const QString path = w.folder.filePath(QStringLiteral("page.lrk"));
        writeBytes(path, "page");
        w.editor()->setText(QStringLiteral("old"));
        // The window system addresses a key to the window that had the
        // focus when it was pressed.
        const auto typeInto = [](QWindow *window, const QString &keys) {
            for (QChar key : keys)
                QTest::keyClick(window, key.toLatin1());
        };
        QVERIFY(withModal<QFileDialog>([&] { w.press(Qt::CTRL | Qt::Key_O); },
                                       [&](QFileDialog *dialog) {
                                           auto *nameEdit = dialog->findChild<QLineEdit *>(
                                               QStringLiteral("fileNameEdit"));
                                           nameEdit->setFocus();
                                           QTRY_VERIFY(nameEdit->hasFocus());
                                           nameEdit->setText(path);
                                           if (completionShown) {
                                               nameEdit->completer()->complete();
                                               QTRY_VERIFY(nameEdit->completer()->popup()->isVisible());
                                           }
                                           // Asked for at this moment, because the completion
                                           // pop-up may be a window of its own and hold the focus.
                                           // The same window is then sent Enter and both letters,
                                           // even if Enter has already closed it.
                                           QWindow *focused = QGuiApplication::focusWindow();
                                           QTest::keyClick(focused, Qt::Key_Return);
                                           typeInto(focused, QStringLiteral("ab"));
                                       }));
        typeInto(w.window->windowHandle(), QStringLiteral("c"));
        QCOMPARE(w.window->currentFileName, path);
        // The caret stands at the start of the page just read, so the keys come before its text,
        // in the order pressed. Letters put into the editor before the page was read would have
        // been lost together with "old".
        QTRY_COMPARE(w.editor()->text(), QStringLiteral("abcpage"));
    }

    // Keys held after the dialog's Enter do not hold those of the error box
    // the Open then shows: Enter closes it.
    void theOpenErrorBoxTakesItsKeys()
    {
        TestWindow w;
        const QString missing = w.folder.filePath(QStringLiteral("missing.lrk"));
        // The box appears before the Open command returns, so the outer handler has to wrap the
        // whole file choice. Enter is sent to the box's window as a key, because calling accept()
        // would succeed even while keys were being held back.
        QVERIFY(withModal<QMessageBox>([&] { QVERIFY(chooseFile([&] { w.press(Qt::CTRL | Qt::Key_O); }, missing)); },
                                       [](QMessageBox *box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); },
                                       2000));
    }

    void newDropsTheTextAndTheName()
    {
        TestWindow w;
        const QString path = w.folder.filePath(QStringLiteral("a.lrk"));
        writeBytes(path, "text");
        QVERIFY(chooseFile([&] { w.window->menus.file.open->trigger(); }, path));
        QTest::keyClicks(w.editor(), QStringLiteral("more"));
        w.press(Qt::CTRL | Qt::Key_N);
        QCOMPARE(w.editor()->text(), QString());
        QCOMPARE(w.window->windowTitle(), untitledTitle);
        QCOMPARE(w.window->statusPanels->panelText(0), QStringLiteral("Без имени.lrk"));
        QCOMPARE(w.window->statusPanels->panelText(1), QStringLiteral("1"));
        QVERIFY(!w.editor()->document()->isUndoAvailable());
    }

    void failuresChangeNothing()
    {
        TestWindow w;
        const QString existing = w.folder.filePath(QStringLiteral("kept.lrk"));
        writeBytes(existing, "kept");
        QVERIFY(chooseFile([&] { w.window->menus.file.open->trigger(); }, existing));

        const QString missing = w.folder.filePath(QStringLiteral("missing.lrk"));
        // The message carries the full path as it was chosen, not the bare file name.
        QVERIFY(expectError([&] { QVERIFY(chooseFile([&] { w.window->menus.file.open->trigger(); }, missing)); },
                            QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(missing)));
        QCOMPARE(w.editor()->text(), QStringLiteral("kept"));
        QCOMPARE(w.window->currentFileName, existing);

        // A target inside a missing folder, and a read-only file.
        const QString nowhere = w.folder.filePath(QStringLiteral("no/such/dir/x.lrk"));
        QVERIFY(expectError([&] { QVERIFY(chooseFile([&] { w.window->menus.file.saveAs->trigger(); }, nowhere)); },
                            QStringLiteral("Cannot create file \"%1\". No such file or directory.").arg(nowhere)));
        const QString readOnly = w.folder.filePath(QStringLiteral("ro.lrk"));
        writeBytes(readOnly, "old");
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QVERIFY(expectError([&] { QVERIFY(chooseFile([&] { w.window->menus.file.saveAs->trigger(); }, readOnly)); },
                            QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(readOnly)));
        // Save As has to fail without touching the target. The window must also keep the earlier
        // name, or the next Ctrl+S would go to a file that was not saved.
        QCOMPARE(readBytes(readOnly), QByteArray("old"));
        QCOMPARE(w.window->currentFileName, existing);
        QCOMPARE(w.window->windowTitle(), QStringLiteral("kept.lrk - Larkspire Page Editor"));
    }

    void fullDiskReportsAWriteErrorAndKeepsTheOldFile()
    {
        TestWindow w;
        const QString disk = w.folder.filePath(QStringLiteral("small-disk"));
        QVERIFY(QDir().mkpath(disk));
        // Mounting usually needs root, so the test is skipped where it fails. 16 KiB has room for
        // the old page but not for the text set below.
        if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=16k", "tmpfs", disk}) != 0)
            QSKIP("a small disk cannot be mounted here");
        // Declared after w, so it runs first when the test ends, also after a failed check, and
        // the disk is unmounted before w is destroyed.
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });
        const QString path = QDir(disk).filePath(QStringLiteral("page.lrk"));
        writeBytes(path, "old page");
        QVERIFY(chooseFile([&] { w.window->menus.file.open->trigger(); }, path));
        // 2000 lines of 99 letters and a break make 200,000 characters, or 202,000 bytes once each
        // break is written as CR LF, about twelve times what the disk holds.
        w.editor()->setText(QString(QString(99, QLatin1Char('x')) + QLatin1Char('\n')).repeated(2000));
        QVERIFY(expectError([&] { w.press(Qt::CTRL | Qt::Key_S); }, QStringLiteral("Stream write error.")));
        QCOMPARE(readBytes(path), QByteArray("old page"));
        // A partly written helper file left behind would show up here as a second name.
        QCOMPARE(QDir(disk).entryList(QDir::Files), QStringList{QStringLiteral("page.lrk")});
        QCOMPARE(w.window->currentFileName, path);
    }

    void savingKeepsPermissionsAndLeavesNoTemporaryFiles()
    {
        TestWindow w;
        const QString path = w.folder.filePath(QStringLiteral("perm.lrk"));
        writeBytes(path, "old");
        // Others may read but the group may not, a mix that a newly created file would hardly get
        // by default. A save that replaces the file without carrying its mode over is therefore
        // noticed.
        const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
        QFile::setPermissions(path, permissions);
        QVERIFY(chooseFile([&] { w.window->menus.file.open->trigger(); }, path));
        w.editor()->setText(QStringLiteral("new"));
        w.window->menus.file.save->trigger();
        QCOMPARE(readBytes(path), QByteArray("new"));
        // 0x7077 keeps the owner, group and other bits and drops 0x0700, the bits Qt reports for
        // the current user, which were not set above. Both sides must come to 0x6004.
        QCOMPARE(QFile::permissions(path) & 0x7077, permissions & 0x7077);
        QCOMPARE(w.files(), QStringList{QStringLiteral("perm.lrk")});
    }
};

QTEST_MAIN(DocumentCommandsTest)
#include "DocumentCommandsTest.moc"
