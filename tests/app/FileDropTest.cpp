/*
 * Drops files, web addresses and plain text onto the main window and checks what becomes of them:
 * a local file is opened, other content is inserted as text. A drag is played by sending its
 * events straight to a widget, with data laid out as a file manager or another editor would offer
 * it. Each test has its own window and folder, and results that may come only after the drop event
 * returns are awaited with QTRY_COMPARE.
 */
#include "AppTestSupport.h"

#include "platform/StatusPanels.h"

#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // Without the Text flag "\r\n" is written as given. The QFile closes on return, so the bytes
    // are in place before the caller drops the file.
    QFile file(path);
    // QVERIFY returns from this function only: the test is marked as failed, but the caller goes
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Drags `data` onto `target` at `at` and drops it there, as the desktop
// does; true when the drop was taken.
bool drop(QWidget *target, const QMimeData &data, const QPoint &at)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // The events keep a pointer to data, not a copy, so it must outlive the call. A refused enter
    // event ends the drag, as no drop reaches a widget that turned it down.
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent dropped(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

// What a file manager offers for files: their addresses, also as text.
void offerFiles(QMimeData &data, const QList<QUrl> &urls)
{
    // With both forms on offer the receiver has to look at the addresses before the text, or a
    // dropped file would be inserted as its file: address.
    data.setUrls(urls);
    QStringList lines;
    for (const QUrl &url : urls)
        lines << url.toString();
    data.setText(lines.join(QLatin1Char('\n')));
}

} // namespace

class FileDropTest : public QObject
{
    Q_OBJECT

private slots:
    void droppedFilesOpenAndOtherDropsInsertText_data()
    {
        // An empty openedFile means that the window stays untitled and the drop is added behind
        // "old ". page.lrk holds "page\r\ntext", so the rows expecting "page\ntext" check the line
        // ends too.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("addresses");
        // Dropped as text alone, as from another editor.
        QTest::addColumn<QString>("plainText");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("openedFile");
        QTest::addColumn<QString>("text");

        // clang-format off
        QTest::newRow("a page file opens")
            << QStringList{"page.lrk"} << QStringList{} << QString() << false << "page.lrk" << "page\ntext";
        QTest::newRow("a page file opens in a read-only editor")
            << QStringList{"page.lrk"} << QStringList{} << QString() << true << "page.lrk" << "page\ntext";
        QTest::newRow("of several files the first opens")
            << QStringList{"page.lrk", "other.lrk"} << QStringList{} << QString() << false << "page.lrk"
            << "page\ntext";
        QTest::newRow("a web address is inserted as text")
            << QStringList{} << QStringList{"https://lark.example/page"} << QString() << false << QString()
            << "old https://lark.example/page";
        QTest::newRow("a web address before a file: the file opens")
            << QStringList{"other.lrk"} << QStringList{"https://lark.example/page"} << QString() << false << "other.lrk"
            << "other\ntext";
        QTest::newRow("text is inserted") << QStringList{} << QStringList{} << "^br^ page.lrk" << false << QString()
                                          << "old ^br^ page.lrk";
        // clang-format on
    }

    void droppedFilesOpenAndOtherDropsInsertText()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, addresses);
        QFETCH(QString, plainText);
        QFETCH(bool, readOnly);
        QFETCH(QString, openedFile);
        QFETCH(QString, text);
        TestWindow w;
        writeBytes(w.folder.filePath(QStringLiteral("page.lrk")), "page\r\ntext");
        writeBytes(w.folder.filePath(QStringLiteral("other.lrk")), "other\ntext");
        w.editor()->setText(QStringLiteral("old "));
        w.editor()->moveCursor(QTextCursor::End);
        if (readOnly)
            w.window->menus.settings.readOnly->trigger();

        // Addresses go in before files, which puts the web address first in the mixed row. There
        // the first local file must open, not the first entry.
        QList<QUrl> urls;
        for (const QString &address : addresses)
            urls << QUrl(address);
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(w.folder.filePath(file));
        QMimeData data;
        if (plainText.isEmpty())
            offerFiles(data, urls);
        else
            data.setText(plainText);
        // The caret is at the end of the text, so a drop on it lands right behind "old ".
        const QPoint end = w.editor()->cursorRect().center();
        QVERIFY(drop(w.editor()->viewport(), data, end));

        const QString expectedName = openedFile.isEmpty() ? app::UntitledFileName : w.folder.filePath(openedFile);
        QTRY_COMPARE(w.window->currentFileName, expectedName);
        QTRY_COMPARE(w.editor()->text(), text);
    }

    void droppedMissingFileShowsTheOpenError()
    {
        TestWindow w;
        w.editor()->setText(QStringLiteral("kept"));
        const QString missing = w.folder.filePath(QStringLiteral("missing.lrk"));
        QMimeData data;
        offerFiles(data, {QUrl::fromLocalFile(missing)});
        bool matched = false;
        // The drop counts as taken although the file can't be opened. matched starts out false, so
        // a box that never comes up, or one with another text, title or icon, fails the test.
        const ModalOutcome outcome = withModal<QMessageBox>(
            [&] { QVERIFY(drop(w.editor()->viewport(), data, QPoint(5, 5))); },
            [&](QMessageBox *box) {
                matched = box->text()
                           == QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(missing)
                       && box->windowTitle() == app::ApplicationTitle && box->icon() == QMessageBox::Critical;
                box->accept();
            });
        QVERIFY(outcome);
        QVERIFY(matched);
        QCOMPARE(w.editor()->text(), QStringLiteral("kept"));
        QCOMPARE(w.window->currentFileName, app::UntitledFileName);
    }

    // Beside the editor (the status bar, the tab row) a file opens too.
    void fileDroppedOnTheStatusBarOpens()
    {
        TestWindow w;
        const QString page = w.folder.filePath(QStringLiteral("page.lrk"));
        writeBytes(page, "page");
        QMimeData data;
        offerFiles(data, {QUrl::fromLocalFile(page)});
        // The event goes to the window itself, so the editor's viewport has no part in taking this
        // drop.
        QVERIFY(drop(w.window.get(), data, w.window->statusPanels->geometry().center()));
        QTRY_COMPARE(w.window->currentFileName, page);
        QCOMPARE(w.editor()->text(), QStringLiteral("page"));
    }
};

QTEST_MAIN(FileDropTest)
#include "FileDropTest.moc"
