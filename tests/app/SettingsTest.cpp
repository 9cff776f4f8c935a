#include "AppTestSupport.h"

#include "app/BrowserHost.h"
#include "platform/StatusPanels.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entry and section lines of a settings file, blank lines left out.
QStringList linesOf(const QString &path)
{
    QStringList lines;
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

    QTemporaryDir m_folder;
    QString path() const { return m_folder.filePath(QStringLiteral("Settings.ini")); }

    std::unique_ptr<app::TForm1> makeForm() const
    {
        QCoreApplication::setApplicationName(app::ApplicationTitle);
        return std::make_unique<app::TForm1>(path());
    }

private slots:
    void init()
    {
        QFile::remove(path());
    }

    void missingFileGivesDefaultsAndIsCreatedAtExit()
    {
        auto form = makeForm();
        QCOMPARE(form->outerBounds(), QRect(371, 328, 535, 368));
        QVERIFY(!form->Memo1->isReadOnly());
        QVERIFY(form->WordWrap1->isChecked());
        QCOMPARE(form->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(form->visstbar1->isChecked());
        QVERIFY(form->browser1->isChecked());
        QCOMPARE(form->Memo1->editorFont().family(), QStringLiteral("Lucida Console"));
        QCOMPARE(form->Memo1->editorFont().pointSize(), 10);
        // The status panels do not hold the window wider than its stored width.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->outerBounds().size(), QSize(535, 368));
        form.reset();
        QCOMPARE(linesOf(path()),
                 (QStringList{"[Position]", "Left=371", "Width=535", "Top=328", "Height=368", "[Settings]",
                              "Read_Only=0", "StatusBar=1", "WordWrap=1", "Browser=1", "Font=Lucida Console",
                              "Size=10"}));
    }

    void badValuesTakeEachKeysDefaultAndForeignLinesStay()
    {
        const QByteArray foreign = "[Foreign]\r\nkey=value\r\n\x01\xFF\xFE binary\r\n" + QByteArray(5000, 'z') + "\r\n";
        writeFile(path(), "[position]\r\nLEFT=abc\r\nWidth=0x300\r\nTop= -4\r\nHeight=$100\r\n"
                          "[Settings]\r\nRead_Only=yes\r\nStatusBar=yes\r\nWordWrap=0\r\nBrowser=0\r\n"
                          "Font=\r\nSize=12\r\nSize=99\r\n"
                          + foreign);
        auto form = makeForm();
        QCOMPARE(form->outerBounds(), QRect(371, -4, 768, 256));
        QVERIFY(!form->Memo1->isReadOnly());
        QVERIFY(!form->readonly1->isChecked());
        QVERIFY(form->visstbar1->isChecked());
        QVERIFY(!form->WordWrap1->isChecked());
        QCOMPARE(form->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(!form->browser1->isChecked());
        QVERIFY(form->PageControl1->tabBar()->isHidden());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
        QCOMPARE(form->Memo1->editorFont().family(), QStringLiteral("Lucida Console"));
        QCOMPARE(form->Memo1->editorFont().pointSize(), 12);
        form.reset();

        const QByteArray written = readFile(path());
        QVERIFY(written.contains(foreign));
        const QStringList lines = linesOf(path());
        QVERIFY(lines.contains(QStringLiteral("Font=Lucida Console")));
        QVERIFY(lines.contains(QStringLiteral("Read_Only=0")));
        QVERIFY(lines.contains(QStringLiteral("WordWrap=0")));
        QCOMPARE(lines.count(QStringLiteral("Size=12")), 1);
    }

    // Switched off, the browser costs nothing: its library is not loaded
    // at start-up, only once the member switches it on.
    void browserSwitchedOffLoadsNothingUntilSwitchedOn()
    {
        writeFile(path(), "[Settings]\r\nBrowser=0\r\n");
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::qWait(300);
        QVERIFY(!form->BrowserPane->isLoadingStarted());
        form->browser1->trigger();
        QTRY_VERIFY(form->BrowserPane->isLoadingStarted());
    }

    void flagsAreOnWhenNotZero()
    {
        writeFile(path(), "[Settings]\nRead_Only=2\nStatusBar=0\nBrowser=-1\n");
        auto form = makeForm();
        QVERIFY(form->Memo1->isReadOnly());
        QVERIFY(form->readonly1->isChecked());
        QVERIFY(form->StatusBar1->isHidden());
        QVERIFY(form->browser1->isChecked());
        form->readonly1->trigger();
        QVERIFY(!form->Memo1->isReadOnly());
        form->readonly1->trigger();
        form.reset();
        QVERIFY(linesOf(path()).contains(QStringLiteral("Read_Only=1")));
        QVERIFY(linesOf(path()).contains(QStringLiteral("StatusBar=0")));
    }

    void viewAndFontSurviveARestart()
    {
        {
            auto form = makeForm();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            form->setOuterBounds(QRect(40, 50, 700, 450));
            form->WordWrap1->trigger();
            form->visstbar1->trigger();
            QFont font(QStringLiteral("DejaVu Sans Mono"));
            font.setPointSize(13);
            form->Memo1->setEditorFont(font);
        }
        auto form = makeForm();
        QCOMPARE(form->outerBounds(), QRect(40, 50, 700, 450));
        QVERIFY(!form->WordWrap1->isChecked());
        QVERIFY(!form->visstbar1->isChecked());
        QCOMPARE(form->Memo1->editorFont().family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(form->Memo1->editorFont().pointSize(), 13);
    }

    // A window larger than every screen would take gigabytes of surface:
    // the size is cut to the largest screen's free area, the position kept.
    void hugeSizeIsCutToTheScreen()
    {
        writeFile(path(), "[Position]\r\nLeft=-20\r\nWidth=2147483647\r\nTop=30\r\nHeight=20000\r\n");
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        {
            auto form = makeForm();
            QCOMPARE(form->outerBounds(), QRect(QPoint(-20, 30), screen));
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QVERIFY(form->frameGeometry().width() <= screen.width());
            QVERIFY(form->frameGeometry().height() <= screen.height());
        }
        QVERIFY(linesOf(path()).contains(QStringLiteral("Width=%1").arg(screen.width())));
    }

    void readOnlyFileShowsTheErrorAndStaysAsItWas()
    {
        const QByteArray original = "[Position]\r\nLeft=10\r\n";
        writeFile(path(), original);
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        auto form = makeForm();
        QCOMPARE(form->outerBounds().left(), 10);
        form->WordWrap1->trigger();
        bool shown = false;
        WindowWaiter waiter(WindowWaiter::modalOf<QMessageBox>(), [&](QWidget *widget) {
            auto *box = static_cast<QMessageBox *>(widget);
            shown = box->text() == QStringLiteral("Unable to write to %1.").arg(path())
                && box->windowTitle() == app::ApplicationTitle && box->icon() == QMessageBox::Critical;
            box->accept();
        });
        form.reset();
        QVERIFY(shown);
        QCOMPARE(readFile(path()), original);
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
