#include "support/DialogTestSupport.h"

#include "dialogs/LinkDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Without an explicit point QTest clicks the centre of the widget, which can lie beyond a short
// caption when the button is wide.
void clickRadio(QRadioButton *button)
{
    // On the indicator, which is inside the clickable area in every style.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

} // namespace

class LinkDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void composeTag_data();
    void composeTag();
    void okInsertsTagAndHides_data();
    void okInsertsTagAndHides();
    void cancelAndCloseBoxInsertNothing_data();
    void cancelAndCloseBoxInsertNothing();
    void escapeDoesNothing();
    void radioButtons_data();
    void radioButtons();
    void fieldsKeptAcrossOpenings();
    void longSelectionKeptWhole();
};

// The expected form is "^url^", the address, "^", the text, "^". Empty parts keep their carets, so
// two empty fields give "^url^^^".
void LinkDialogTest::composeTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("tag");

    // clang-format off
    QTest::newRow("untouched address") << "Главная" << "http://" << "^url^http://^Главная^";
    QTest::newRow("mail address") << "Написать" << "mailto:me@example.org" << "^url^mailto:me@example.org^Написать^";
    QTest::newRow("address without prefix") << "Сайт" << "example.org" << "^url^example.org^Сайт^";
    QTest::newRow("empty text") << "" << "http://example.org" << "^url^http://example.org^^";
    QTest::newRow("everything empty") << "" << "" << "^url^^^";
    // Nothing is escaped: a caret typed by the user goes into the tag exactly like the carets that
    // separate its parts.
    QTest::newRow("carets and colons unchanged") << "a^b:c" << "http://x/?a=1:2" << "^url^http://x/?a=1:2^a^b:c^";
    QTest::newRow("selection across lines") << "один\r\nдва" << "http://" << "^url^http://^один\r\nдва^";
    // A character that Windows-1251 cannot hold comes out as a question mark, while the Cyrillic
    // texts of the other rows pass unchanged.
    QTest::newRow("character without a Windows-1251 byte") << "日" << "http://" << "^url^http://^?^";
    // clang-format on
}

void LinkDialogTest::composeTag()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(QString, tag);

    // No openFor here: the fields are filled directly, so only the composition is under test, not
    // the way a selection reaches the text field.
    LinkDialog dialog;
    auto *editText = child<QLineEdit>(&dialog, "textEdit");
    auto *editLink = child<QLineEdit>(&dialog, "addressEdit");
    QVERIFY(editText && editLink);
    editText->setText(text);
    editLink->setText(address);
    QCOMPARE(dialog.composeTag(), tag);
}

void LinkDialogTest::okInsertsTagAndHides_data()
{
    QTest::addColumn<QString>("pressedOn");

    QTest::newRow("click on OK") << "okButton";
    QTest::newRow("Enter in the text field") << "textEdit";
    QTest::newRow("Enter in the address field") << "addressEdit";
    // Enter must act as OK even when the focus is on a control that is not a text field.
    QTest::newRow("Enter on the radio button") << "urlButton";
}

void LinkDialogTest::okInsertsTagAndHides()
{
    QFETCH(QString, pressedOn);

    LinkDialog dialog;
    QSignalSpy inserted(&dialog, &LinkDialog::insertTag);
    const ModalOutcome outcome = withModal([&] { dialog.openFor(QStringLiteral("Главная")); },
                                           [&](QWidget *shown) {
                                               QCOMPARE(shown, static_cast<QWidget *>(&dialog));
                                               auto *target = dialog.findChild<QWidget *>(pressedOn);
                                               QVERIFY(target);
                                               if (pressedOn == QLatin1String("okButton"))
                                                   QTest::mouseClick(target, Qt::LeftButton);
                                               else {
                                                   target->setFocus();
                                                   QTest::keyClick(target, Qt::Key_Return);
                                               }
                                           });
    QVERIFY(outcome.shown);
    QVERIFY(!outcome.closedByForce);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toString(), QStringLiteral("^url^http://^Главная^"));
}

void LinkDialogTest::cancelAndCloseBoxInsertNothing_data()
{
    QTest::addColumn<bool>("closeBox");

    QTest::newRow("Отмена") << false;
    QTest::newRow("close box") << true;
}

void LinkDialogTest::cancelAndCloseBoxInsertNothing()
{
    QFETCH(bool, closeBox);

    LinkDialog dialog;
    QSignalSpy inserted(&dialog, &LinkDialog::insertTag);
    const ModalOutcome outcome = withModal([&] { dialog.openFor(QStringLiteral("Главная")); },
                                           [&](QWidget *) {
                                               if (closeBox)
                                                   dialog.close();
                                               else
                                                   QTest::mouseClick(child<QPushButton>(&dialog, "cancelButton"),
                                                                     Qt::LeftButton);
                                           });
    QVERIFY(outcome.shown);
    QVERIFY(!outcome.closedByForce);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(inserted.count(), 0);
}

void LinkDialogTest::escapeDoesNothing()
{
    LinkDialog dialog;
    QSignalSpy inserted(&dialog, &LinkDialog::insertTag);
    bool shownAfterEscape = false;
    const ModalOutcome outcome = withModal([&] { dialog.openFor(QStringLiteral("x")); },
                                           [&](QWidget *) {
                                               QTest::keyClick(child<QLineEdit>(&dialog, "addressEdit"),
                                                               Qt::Key_Escape);
                                               QTest::keyClick(&dialog, Qt::Key_Escape);
                                               shownAfterEscape = dialog.isVisible();
                                               dialog.close();
                                           });
    QVERIFY(outcome.shown);
    QVERIFY(shownAfterEscape);
    QCOMPARE(inserted.count(), 0);
}

void LinkDialogTest::radioButtons_data()
{
    // Steps: "click:<radio button>", "type:<text>" (typed at the end of the
    // address field), "right:<radio button>" (right arrow key on that button).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("mailChecked");

    QTest::newRow("E-mail writes the mail prefix") << QStringList{"click:mailButton"} << "mailto:" << true;
    QTest::newRow("mailbox typed after the prefix")
        << QStringList{"click:mailButton", "type:me@example.org"} << "mailto:me@example.org" << true;
    QTest::newRow("switching away and back drops the typed address")
        << QStringList{"type:example.org", "click:mailButton", "click:urlButton"} << "http://" << false;
    QTest::newRow("checked E-mail clicked again changes nothing")
        << QStringList{"click:mailButton", "type:me@example.org", "click:mailButton"} << "mailto:me@example.org"
        << true;
    QTest::newRow("checked URL clicked changes nothing")
        << QStringList{"type:example.org", "click:urlButton"} << "http://example.org" << false;
    QTest::newRow("arrow key moves the choice and writes the prefix")
        << QStringList{"type:example.org", "right:urlButton"} << "mailto:" << true;
}

void LinkDialogTest::radioButtons()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, address);
    QFETCH(bool, mailChecked);

    LinkDialog dialog;
    QSignalSpy inserted(&dialog, &LinkDialog::insertTag);
    auto *editLink = child<QLineEdit>(&dialog, "addressEdit");
    QVERIFY(editLink);
    QString addressBeforeOk;
    bool mailCheckedBeforeOk = false;
    const ModalOutcome outcome = withModal(
        [&] { dialog.openFor(QStringLiteral("Текст")); },
        [&](QWidget *) {
            for (const QString &step : steps) {
                const QString what = step.section(QLatin1Char(':'), 0, 0);
                const QString arg = step.section(QLatin1Char(':'), 1);
                if (what == QLatin1String("type")) {
                    editLink->setFocus();
                    editLink->end(false);
                    typeText(editLink, arg);
                } else if (what == QLatin1String("click")) {
                    clickRadio(dialog.findChild<QRadioButton *>(arg));
                } else {
                    auto *radio = dialog.findChild<QRadioButton *>(arg);
                    radio->setFocus();
                    QTest::keyClick(radio, Qt::Key_Right);
                }
            }
            addressBeforeOk = editLink->text();
            mailCheckedBeforeOk = child<QRadioButton>(&dialog, "mailButton")->isChecked();
            QTest::mouseClick(child<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
        });
    QVERIFY(outcome.shown);
    QCOMPARE(addressBeforeOk, address);
    QCOMPARE(mailCheckedBeforeOk, mailChecked);
    // OK writes the field as it stands, whichever button is checked.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toString(), "^url^" + address + "^Текст^");
}

void LinkDialogTest::fieldsKeptAcrossOpenings()
{
    LinkDialog dialog;
    QSignalSpy inserted(&dialog, &LinkDialog::insertTag);
    auto *editText = child<QLineEdit>(&dialog, "textEdit");
    auto *editLink = child<QLineEdit>(&dialog, "addressEdit");
    auto *mail = child<QRadioButton>(&dialog, "mailButton");
    QVERIFY(editText && editLink && mail);

    { // A mail link, inserted.
        const ModalOutcome outcome = withModal([&] { dialog.openFor(QStringLiteral("Написать")); },
                                               [&](QWidget *) {
                                                   clickRadio(mail);
                                                   editLink->end(false);
                                                   typeText(editLink, QStringLiteral("me@example.org"));
                                                   editLink->setFocus();
                                                   QTest::keyClick(editLink, Qt::Key_Return);
                                               });
        QVERIFY(outcome.shown);
    }
    { // Opened with nothing selected: the text field is emptied, the rest
        // is as it was; both fields edited, then cancelled.
        QString textOnOpening, addressOnOpening;
        bool mailOnOpening = false;
        const ModalOutcome outcome = withModal([&] { dialog.openFor(QString()); },
                                               [&](QWidget *) {
                                                   textOnOpening = editText->text();
                                                   addressOnOpening = editLink->text();
                                                   mailOnOpening = mail->isChecked();
                                                   typeText(editText, QStringLiteral("другой"));
                                                   editLink->end(false);
                                                   typeText(editLink, QStringLiteral(".ru"));
                                                   QTest::mouseClick(child<QPushButton>(&dialog, "cancelButton"),
                                                                     Qt::LeftButton);
                                               });
        QVERIFY(outcome.shown);
        QCOMPARE(textOnOpening, QString());
        QCOMPARE(addressOnOpening, QStringLiteral("mailto:me@example.org"));
        QVERIFY(mailOnOpening);
    }
    { // The edited address survives "Отмена"; the text comes from the new selection.
        const ModalOutcome outcome = withModal([&] { dialog.openFor(QString()); },
                                               [&](QWidget *) {
                                                   editText->setFocus();
                                                   QTest::keyClick(editText, Qt::Key_Return);
                                               });
        QVERIFY(outcome.shown);
    }

    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted.at(0).at(0).toString(), QStringLiteral("^url^mailto:me@example.org^Написать^"));
    QCOMPARE(inserted.at(1).at(0).toString(), QStringLiteral("^url^mailto:me@example.org.ru^^"));
}

void LinkDialogTest::longSelectionKeptWhole()
{
    // Longer than QLineEdit's default limit of 32767 characters.
    const QString selection(40000, QLatin1Char('x'));
    LinkDialog dialog;
    QSignalSpy inserted(&dialog, &LinkDialog::insertTag);
    const ModalOutcome outcome = withModal(
        [&] { dialog.openFor(selection); },
        [&](QWidget *) { QTest::mouseClick(child<QPushButton>(&dialog, "okButton"), Qt::LeftButton); });
    QVERIFY(outcome.shown);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toString(), "^url^http://^" + selection + "^");
}

QTEST_MAIN(LinkDialogTest)
#include "LinkDialogTest.moc"
