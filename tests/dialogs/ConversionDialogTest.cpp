#include "support/DialogTestSupport.h"

#include "dialogs/ConversionDialog.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class ConversionDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void clipboard_data();
    void clipboard();
    void eachResultReplacesTheField();
    void wholeLongPageReachesTheClipboard();
};

void ConversionDialogTest::clipboard_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("clearField");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how"); // "click", "Enter", "close box" or "Esc" (then close box)
    QTest::addColumn<QString>("clipboard");

    // clang-format off
    QTest::newRow("OK copies the text") << "abc" << false << "" << "click" << "abc";
    QTest::newRow("Enter presses OK") << "abc" << false << "" << "Enter" << "abc";
    QTest::newRow("tags and Cyrillic unchanged") << "^url^http://^Главная^^br^" << false << "" << "click"
                                                 << "^url^http://^Главная^^br^";
    QTest::newRow("edited field is what is copied") << "abc" << false << "XYZ" << "click" << "abcXYZ";
    QTest::newRow("field replaced by typing") << "abc" << true << "новое" << "Enter" << "новое";
    QTest::newRow("empty field keeps the clipboard") << "" << false << "" << "click" << "earlier";
    QTest::newRow("emptied field keeps the clipboard") << "abc" << true << "" << "click" << "earlier";
    QTest::newRow("close box copies nothing") << "abc" << false << "" << "close box" << "earlier";
    QTest::newRow("Esc neither copies nor closes") << "abc" << false << "" << "Esc" << "earlier";
    // clang-format on
}

void ConversionDialogTest::clipboard()
{
    QFETCH(QString, result);
    QFETCH(bool, clearField);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, clipboard);

    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    ConversionDialog dialog;
    auto *edit = child<QLineEdit>(&dialog, "resultEdit");
    QVERIFY(edit);
    QString shown;
    bool shownAfterEscape = true;
    const ModalOutcome outcome = withModal([&] { dialog.showResult(result); },
                                           [&](QWidget *) {
                                               shown = edit->text();
                                               edit->setFocus();
                                               edit->end(false);
                                               if (clearField) {
                                                   edit->selectAll();
                                                   QTest::keyClick(edit, Qt::Key_Delete);
                                               }
                                               typeText(edit, typed);
                                               if (how == QLatin1String("click")) {
                                                   QTest::mouseClick(child<QPushButton>(&dialog, "okButton"),
                                                                     Qt::LeftButton);
                                               } else if (how == QLatin1String("Enter")) {
                                                   QTest::keyClick(edit, Qt::Key_Return);
                                               } else {
                                                   if (how == QLatin1String("Esc")) {
                                                       QTest::keyClick(edit, Qt::Key_Escape);
                                                       shownAfterEscape = dialog.isVisible();
                                                   }
                                                   dialog.close();
                                               }
                                           });
    QVERIFY(outcome.shown);
    QVERIFY(!outcome.closedByForce);
    QVERIFY(!dialog.isVisible());
    QVERIFY(shownAfterEscape);
    QCOMPARE(shown, result);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void ConversionDialogTest::eachResultReplacesTheField()
{
    ConversionDialog dialog;
    auto *edit = child<QLineEdit>(&dialog, "resultEdit");
    QVERIFY(edit);
    QStringList shown;
    for (const QString &result : {QStringLiteral("первый"), QString(), QStringLiteral("третий")}) {
        const ModalOutcome outcome = withModal([&] { dialog.showResult(result); },
                                               [&](QWidget *) {
                                                   shown << edit->text();
                                                   typeText(edit, QStringLiteral("!"));
                                                   dialog.close();
                                               });
        QVERIFY(outcome.shown);
    }
    QCOMPARE(shown, (QStringList{"первый", "", "третий"}));
}

void ConversionDialogTest::wholeLongPageReachesTheClipboard()
{
    // 31 lines of 4096 characters: far beyond QLineEdit's default limit.
    QString page;
    for (int line = 0; line < 31; ++line)
        page += QString(4096, QChar(u'а' + line));
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));

    ConversionDialog dialog;
    const ModalOutcome outcome = withModal(
        [&] { dialog.showResult(page); },
        [&](QWidget *) { QTest::mouseClick(child<QPushButton>(&dialog, "okButton"), Qt::LeftButton); });
    QVERIFY(outcome.shown);
    QCOMPARE(QGuiApplication::clipboard()->text().size(), page.size());
    QVERIFY(QGuiApplication::clipboard()->text() == page);
}

QTEST_MAIN(ConversionDialogTest)
#include "ConversionDialogTest.moc"
