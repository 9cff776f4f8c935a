#include "AppTestSupport.h"

#include "dialogs/FinishForm.h"
#include "dialogs/ImageForm.h"
#include "dialogs/LinkForm.h"

#include <QColorDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The caption's width in a bold 11-point title-bar font.
int boldTitleWidth(const QString &caption)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(11);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption);
}

} // namespace

class InsertCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void promptsInsertTheirTags_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<QString>("expected");
        const int u = int(Qt::CTRL | Qt::Key_U), r = int(Qt::CTRL | Qt::Key_R), f = int(Qt::CTRL | Qt::Key_F);
        QTest::newRow("user at the caret") << u << "Ссылка на пользователя" << "Login пользователя:" << "guest" << 3
                                           << "abc^u:guest^";
        QTest::newRow("section over a selection") << r << "Ссылка на рубрику" << "ID рубрики:" << "15" << 0 << "^r15^";
        QTest::newRow("file, empty entry") << f << "Ссылка на файл" << "ID файла:" << "" << 3 << "abc^f^";
    }

    void promptsInsertTheirTags()
    {
        QFETCH(int, key);
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        QFETCH(QString, typed);
        QFETCH(int, selectFrom);
        QFETCH(QString, expected);
        TestWindow w;
        w.memo()->SetText(QStringLiteral("abc"));
        w.select(selectFrom, 3);
        QVERIFY(withModal<QInputDialog>([&] { w.press(QKeyCombination::fromCombined(key)); },
                                        [&](QInputDialog *dialog) {
                                            QCOMPARE(dialog->windowTitle(), caption);
                                            // The title bar shows the whole caption.
                                            QVERIFY(dialog->width() >= boldTitleWidth(caption) + 100);
                                            QCOMPARE(dialog->labelText(), prompt);
                                            auto *entry = dialog->findChild<QLineEdit *>();
                                            QCOMPARE(entry->text(), QString());
                                            QCOMPARE(entry->maxLength(), 255);
                                            typeText(entry, typed);
                                            QTest::keyClick(entry, Qt::Key_Return);
                                        }));
        QCOMPARE(w.memo()->Text(), expected);
        QCOMPARE(w.memo()->textCursor().position(), expected.size());
        QVERIFY(!w.memo()->textCursor().hasSelection());
        w.press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(w.memo()->Text(), expected);
    }

    void cancelledPromptChangesNothing()
    {
        TestWindow w;
        w.memo()->SetText(QStringLiteral("abc"));
        w.select(1, 2);
        QVERIFY(withModal<QInputDialog>([&] { w.press(Qt::CTRL | Qt::Key_U); },
                                        [](QInputDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }));
        QCOMPARE(w.memo()->Text(), QStringLiteral("abc"));
        QCOMPARE(w.memo()->textCursor().selectedText(), QStringLiteral("b"));
    }

    void ctrlEnterInsertsALineBreakTagAndNoBreak()
    {
        TestWindow w;
        w.memo()->SetText(QStringLiteral("ab cd"));
        w.select(2, 3);
        w.press(Qt::CTRL | Qt::Key_Return);
        QCOMPARE(w.memo()->Text(), QStringLiteral("ab^br^cd"));
        w.press(Qt::CTRL | Qt::Key_Enter);
        QCOMPARE(w.memo()->Text(), QStringLiteral("ab^br^^br^cd"));
        QCOMPARE(w.memo()->document()->blockCount(), 1);
        QCOMPARE(w.memo()->textCursor().position(), 10);
    }

    void tagsGoInWhileReadOnlyAndWithTheBrowserInFront()
    {
        TestWindow w;
        w.form->readonly1->trigger();
        QVERIFY(w.memo()->isReadOnly());
        QTest::keyClicks(w.memo(), QStringLiteral("typed"));
        QCOMPARE(w.memo()->Text(), QString());
        w.press(Qt::CTRL | Qt::Key_Return);
        QCOMPARE(w.memo()->Text(), QStringLiteral("^br^"));
        w.form->PageControl1->setCurrentWidget(w.form->TabSheet3);
        w.form->N2->trigger();
        QCOMPARE(w.memo()->Text(), QStringLiteral("^br^^br^"));
    }

    void linkDialogTakesTheSelectionAndKeepsTheAddress()
    {
        TestWindow w;
        w.memo()->SetText(QStringLiteral("see Главная here"));
        w.select(4, 11);
        QVERIFY(withModal<TLinkF>([&] { w.press(Qt::CTRL | Qt::Key_L); }, [](TLinkF *dialog) {
            auto *text = child<QLineEdit>(dialog, "EditText");
            auto *link = child<QLineEdit>(dialog, "EditLink");
            QCOMPARE(text->text(), QStringLiteral("Главная"));
            link->setText(QStringLiteral("http://site.example/"));
            QTest::keyClick(link, Qt::Key_Return);
        }));
        QCOMPARE(w.memo()->Text(), QStringLiteral("see ^url^http://site.example/^Главная^ here"));

        // Nothing selected: the link text is emptied, the address is kept.
        QVERIFY(withModal<TLinkF>([&] { w.form->N28->trigger(); }, [](TLinkF *dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "EditText")->text(), QString());
            QCOMPARE(child<QLineEdit>(dialog, "EditLink")->text(), QStringLiteral("http://site.example/"));
            dialog->reject();
        }));
    }

    void pictureDialogTitleFromTheSelection()
    {
        TestWindow w;
        w.memo()->SetText(QStringLiteral("Кот"));
        w.select(0, 3);
        QVERIFY(withModal<TImageF>([&] { w.press(Qt::CTRL | Qt::Key_I); }, [](TImageF *dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "Edit1")->text(), QStringLiteral("Кот"));
            dialog->reject();
        }));
        QCOMPARE(w.memo()->Text(), QStringLiteral("Кот"));
    }

    void colourInsertsSixDigitsAndRemembersTheColour()
    {
        TestWindow w;
        QVERIFY(withModal<QColorDialog>([&] { w.form->N32->trigger(); }, [](QColorDialog *dialog) {
            QCOMPARE(dialog->currentColor(), QColor(Qt::black));
            dialog->setCurrentColor(QColor(255, 0, 0));
            dialog->accept();
        }));
        QCOMPARE(w.memo()->Text(), QStringLiteral("FF0000"));
        QVERIFY(withModal<QColorDialog>([&] { w.form->N32->trigger(); }, [](QColorDialog *dialog) {
            QCOMPARE(dialog->currentColor(), QColor(255, 0, 0));
            dialog->reject();
        }));
        QCOMPARE(w.memo()->Text(), QStringLiteral("FF0000"));
    }

    void conversionJoinsThirtyOneLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("joined");
        QTest::newRow("30") << 30 << 30;
        QTest::newRow("31") << 31 << 31;
        QTest::newRow("32") << 32 << 31;
        QTest::newRow("40") << 40 << 31;
    }

    void conversionJoinsThirtyOneLines()
    {
        QFETCH(int, lines);
        QFETCH(int, joined);
        TestWindow w;
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("L%1;").arg(i);
        w.memo()->SetText(text.join(QLatin1Char('\n')));
        w.select(2, 6);
        QString expected;
        for (int i = 0; i < joined; ++i)
            expected += text[i];
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QVERIFY(withModal<TFinishF>([&] { w.press(QKeyCombination(Qt::Key_F2)); }, [&](TFinishF *dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "Edit1")->text(), expected);
            QTest::mouseClick(child<QPushButton>(dialog, "Button1"), Qt::LeftButton);
        }));
        QCOMPARE(QApplication::clipboard()->text(), expected);
        QCOMPARE(w.memo()->Text(), text.join(QLatin1Char('\n')));
        QCOMPARE(w.memo()->textCursor().selectionStart(), 2);
        QCOMPARE(w.memo()->textCursor().selectionEnd(), 6);
    }

    void conversionCountsWrappedRows()
    {
        TestWindow w;
        w.form->resize(400, 500);
        const QString paragraph = QString(QStringLiteral("word ")).repeated(500);
        w.memo()->SetText(paragraph + QStringLiteral("\nlast"));
        const int rows = w.memo()->LineCount() - 1;
        QVERIFY(rows > 31);
        QString expected;
        for (int i = 0; i < 31; ++i)
            expected += w.memo()->LineText(i);
        QVERIFY(expected.size() < paragraph.size());
        QVERIFY(withModal<TFinishF>([&] { w.form->N25->trigger(); }, [&](TFinishF *dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "Edit1")->text(), expected);
            dialog->hide();
        }));

        w.form->WordWrap1->trigger();
        QVERIFY(withModal<TFinishF>([&] { w.form->N25->trigger(); }, [&](TFinishF *dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "Edit1")->text(), paragraph + QStringLiteral("last"));
            dialog->hide();
        }));
    }

    void emptyConversionCopiesNothingAndEditedFieldIsCopied()
    {
        TestWindow w;
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QVERIFY(withModal<TFinishF>([&] { w.form->N25->trigger(); }, [](TFinishF *dialog) {
            QTest::mouseClick(child<QPushButton>(dialog, "Button1"), Qt::LeftButton);
        }));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));

        w.memo()->SetText(QStringLiteral("page"));
        QVERIFY(withModal<TFinishF>([&] { w.form->N25->trigger(); }, [](TFinishF *dialog) {
            auto *field = child<QLineEdit>(dialog, "Edit1");
            field->end(false);
            QTest::keyClicks(field, QStringLiteral("!"));
            QTest::keyClick(field, Qt::Key_Return);
        }));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("page!"));
    }
};

QTEST_MAIN(InsertCommandsTest)
#include "InsertCommandsTest.moc"
