/*
 * Drives whole main windows against a real settings file in a temporary folder and checks both
 * directions. A file written before a window is made must show in its bounds, menu ticks and
 * editor font, and destroying the window must write the values back. The cases share one path, and
 * init() clears it before each of them, so a case starts from defaults unless it writes its own
 * text. A window therefore has to be destroyed before the file is read or a second window stands
 * for the next run.
 */
#include "AppTestSupport.h"

#include "app/BrowserHost.h"
#include "platform/StatusPanels.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

// WriteOnly truncates what was there, and the bytes reach the disk when the QFile is destroyed on
// return. A failed QVERIFY leaves this helper only, not the case that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike to
// the caller.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entry and section lines of a settings file, blank lines left out.
QStringList linesOf(const QString &path)
{
    QStringList lines;
    // Splitting at LF and trimming also drops the CR, so the comparisons hold for either line
    // ending.
    for (const QByteArray &line : readFile(path).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << QString::fromLatin1(trimmed);
    }
    return lines;
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

    // A folder name that looks like markup: messages naming the file show it as spelt.
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/<i>settings-XXXXXX")};
    QString path() const { return m_folder.filePath(QStringLiteral("Settings.ini")); }

    // The file is read while the window is being built, so a case must have written its text
    // before calling this.
    std::unique_ptr<app::MainWindow> makeWindow() const
    {
        QCoreApplication::setApplicationName(app::ApplicationTitle);
        return std::make_unique<app::MainWindow>(path());
    }

private slots:
    void init() { QFile::remove(path()); }

    void missingFileGivesDefaultsAndIsCreatedAtExit()
    {
        auto window = makeWindow();
        // QRect takes left, top, width, height, while the file lists Left, Width, Top, Height: 328
        // here is Top, not Width.
        QCOMPARE(window->outerBounds(), QRect(371, 328, 535, 368));
        QVERIFY(!window->pageEditor->isReadOnly());
        QVERIFY(window->menus.settings.wordWrap->isChecked());
        QCOMPARE(window->pageEditor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(window->menus.settings.statusBar->isChecked());
        QVERIFY(window->menus.settings.browser->isChecked());
        QCOMPARE(window->pageEditor->editorFont().family(), QStringLiteral("Lucida Console"));
        QCOMPARE(window->pageEditor->editorFont().pointSize(), 10);
        // The status panels do not hold the window wider than its stored width.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->outerBounds().size(), QSize(535, 368));
        // Destroying the window is what saves the settings; the file does not exist before this.
        window.reset();
        // Comparing the whole list also fixes the order of the keys and rules out extra entries.
        QCOMPARE(linesOf(path()), (QStringList{"[Position]", "Left=371", "Width=535", "Top=328", "Height=368",
                                               "[Settings]", "Read_Only=0", "StatusBar=1", "WordWrap=1", "Browser=1",
                                               "Font=Lucida Console", "Size=10", "Spelling=1"}));
    }

    void badValuesTakeEachKeysDefaultAndForeignLinesStay()
    {
        // Bytes that are no valid UTF-8 and a line of 5000 characters: the section must come back
        // byte for byte, so the rewrite may neither decode the text nor cut long lines.
        const QByteArray foreign = "[Foreign]\r\nkey=value\r\n\x01\xFF\xFE binary\r\n" + QByteArray(5000, 'z') + "\r\n";
        writeFile(path(), "[position]\r\nLEFT=abc\r\nWidth=0x300\r\nTop= +4\r\nHeight=$100\r\n"
                          "[Settings]\r\nRead_Only=yes\r\nStatusBar=yes\r\nWordWrap=0\r\nBrowser=0\r\n"
                          "Font=\r\nSize=12\r\nSize=99\r\n"
                              + foreign);
        auto window = makeWindow();
        // Left=abc is no number and gives the default 371. " +4" reads as 4, 0x300 as 768 and $100
        // as 256, found although the file spells the section [position] and the key LEFT in
        // another case.
        QCOMPARE(window->outerBounds(), QRect(371, 4, 768, 256));
        QVERIFY(!window->pageEditor->isReadOnly());
        QVERIFY(!window->menus.settings.readOnly->isChecked());
        QVERIFY(window->menus.settings.statusBar->isChecked());
        QVERIFY(!window->menus.settings.wordWrap->isChecked());
        QCOMPARE(window->pageEditor->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(!window->menus.settings.browser->isChecked());
        QVERIFY(window->tabs->tabBar()->isHidden());
        QCOMPARE(window->tabs->currentWidget(), window->editorTab);
        QCOMPARE(window->pageEditor->editorFont().family(), QStringLiteral("Lucida Console"));
        // Of the two Size lines the first counts.
        QCOMPARE(window->pageEditor->editorFont().pointSize(), 12);
        window.reset();

        const QByteArray written = readFile(path());
        QVERIFY(written.contains(foreign));
        const QStringList lines = linesOf(path());
        QVERIFY(lines.contains(QStringLiteral("Font=Lucida Console")));
        QVERIFY(lines.contains(QStringLiteral("Read_Only=0")));
        QVERIFY(lines.contains(QStringLiteral("WordWrap=0")));
        // Two matches would mean that the second Size line was overwritten too, or that a new one
        // was added.
        QCOMPARE(lines.count(QStringLiteral("Size=12")), 1);
    }

    // Switched off, the browser costs nothing: its library is not loaded
    // at start-up, only once the member switches it on.
    void browserSwitchedOffLoadsNothingUntilSwitchedOn()
    {
        writeFile(path(), "[Settings]\r\nBrowser=0\r\n");
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Gives a delayed start the time to happen; checked at once, the next line would pass even
        // if loading were merely queued.
        QTest::qWait(300);
        QVERIFY(!window->browserHost->isLoadingStarted());
        window->menus.settings.browser->trigger();
        QTRY_VERIFY(window->browserHost->isLoadingStarted());
    }

    void flagsAreOnWhenNotZero()
    {
        // 2 and -1 both count as on. The lines end in a bare LF here, which must read the same as
        // CRLF.
        writeFile(path(), "[Settings]\nRead_Only=2\nStatusBar=0\nBrowser=-1\n");
        auto window = makeWindow();
        QVERIFY(window->pageEditor->isReadOnly());
        QVERIFY(window->menus.settings.readOnly->isChecked());
        // The window is not shown in this case, so isVisible() would be false in any event;
        // isHidden() tells that the panels themselves were switched off.
        QVERIFY(window->statusPanels->isHidden());
        QVERIFY(window->menus.settings.browser->isChecked());
        window->menus.settings.readOnly->trigger();
        QVERIFY(!window->pageEditor->isReadOnly());
        // Off and on again: the flag is then saved as 1, not as the 2 it was read from.
        window->menus.settings.readOnly->trigger();
        window.reset();
        QVERIFY(linesOf(path()).contains(QStringLiteral("Read_Only=1")));
        QVERIFY(linesOf(path()).contains(QStringLiteral("StatusBar=0")));
    }

    void viewAndFontSurviveARestart()
    {
        {
            // The inner scope ends the first window, and so saves its settings, before the second
            // one reads them.
            auto window = makeWindow();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            window->setOuterBounds(QRect(40, 50, 700, 450));
            // Both switches are on by default, so one trigger turns each off.
            window->menus.settings.wordWrap->trigger();
            window->menus.settings.statusBar->trigger();
            QFont font(QStringLiteral("DejaVu Sans Mono"));
            font.setPointSize(13);
            window->pageEditor->setEditorFont(font);
        }
        auto window = makeWindow();
        QCOMPARE(window->outerBounds(), QRect(40, 50, 700, 450));
        QVERIFY(!window->menus.settings.wordWrap->isChecked());
        QVERIFY(!window->menus.settings.statusBar->isChecked());
        QCOMPARE(window->pageEditor->editorFont().family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(window->pageEditor->editorFont().pointSize(), 13);
    }

    // A window larger than every screen would take gigabytes of surface:
    // the size is cut to the largest screen's free area, and the window,
    // its title bar off the screen's edge, placed on it.
    void hugeSizeIsCutToTheScreen()
    {
        // The width is the largest 32-bit integer, so it is read as a valid number and has to be
        // cut afterwards, not replaced by the default.
        writeFile(path(), "[Position]\r\nLeft=-20\r\nWidth=2147483647\r\nTop=30\r\nHeight=20000\r\n");
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize screen = free.size();
        {
            auto window = makeWindow();
            // With both sizes cut to the free area, only its own corner is left as position, so
            // Left=-20 and Top=30 give way too.
            QCOMPARE(window->outerBounds(), free);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QVERIFY(window->frameGeometry().width() <= screen.width());
            QVERIFY(window->frameGeometry().height() <= screen.height());
        }
        // The cut width is what gets saved, not the number the file held.
        QVERIFY(linesOf(path()).contains(QStringLiteral("Width=%1").arg(screen.width())));
    }

    void readOnlyFileShowsTheErrorAndStaysAsItWas()
    {
        const QByteArray original = "[Position]\r\nLeft=10\r\n";
        writeFile(path(), original);
        // Reading stays allowed, so Left=10 is still taken, while the save at exit has to fail.
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        auto window = makeWindow();
        QCOMPARE(window->outerBounds().left(), 10);
        // Changes a setting, so a save that got through would show in the last comparison.
        window->menus.settings.wordWrap->trigger();
        bool matched = false;
        // The box opens while the window is being destroyed, so the reset runs as the action and
        // the second function inspects and closes what it brought up.
        const ModalOutcome outcome = withModal<QMessageBox>(
            [&] { window.reset(); },
            [&](QMessageBox *box) {
                matched = box->text() == QStringLiteral("Unable to write to %1.").arg(path())
                       && box->windowTitle() == app::ApplicationTitle && box->icon() == QMessageBox::Critical;
                // What is drawn, and read out, is the path with its "<i>".
                auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                // Without the label the pointer stays null and the match turns false instead of
                // crashing.
                QAccessibleInterface *read = label ? QAccessible::queryAccessibleInterface(label) : nullptr;
                matched = matched && read && read->text(QAccessible::Name).contains(QStringLiteral("<i>settings-"));
                // The box is modal: until it is closed, the reset above does not return.
                box->accept();
            });
        QVERIFY(outcome);
        QVERIFY(matched);
        QCOMPARE(readFile(path()), original);
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included below
// it.
QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
