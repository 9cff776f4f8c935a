/*
 * Checks the tags that three picture dialogs compose and how they behave when opened, confirmed
 * and dismissed. The slots ending in _data fill tables, and Qt Test runs the slot of the same name
 * once per row, with a fresh dialog from make(). composeTag() sets the fields of a dialog that is
 * never opened and reads the tag directly. The other tests open the dialog with openFor() in the
 * first callback of withModal(), act on it in the second and check the result afterwards. A
 * QSignalSpy must exist before the opening, because it records only what is emitted after it
 * connects. Widgets are looked up by object name, so renaming one in a dialog breaks these tests.
 */
#include "support/DialogTestSupport.h"

#include "dialogs/PictureDialog.h"
#include "dialogs/PictureLinkDialog.h"
#include "dialogs/SizedPictureDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The values 0, 1 and 2 also index the names array in cancelCloseBoxAndEscape_data(), so the order
// must stay the same in both places. The tables store them as int.
enum Kind { Picture, Sized, PictureLink };

// The caller owns the dialog and uses it through the base class, so one test body serves all three
// kinds. Any value other than Picture and Sized yields the link dialog.
std::unique_ptr<PictureDialogBase> make(int kind)
{
    switch (kind) {
    case Picture:
        return std::make_unique<PictureDialog>();
    case Sized:
        return std::make_unique<SizedPictureDialog>();
    default:
        return std::make_unique<PictureLinkDialog>();
    }
}

// To be called from a _data slot whose test fetches nothing but "kind". The text in what follows
// the class name, as in "PictureDialog, two clicks", and is read as Latin-1.
void addKindRows(const char *what)
{
    QTest::addColumn<int>("kind");
    QTest::newRow(qPrintable(QStringLiteral("PictureDialog, %1").arg(QLatin1String(what)))) << int(Picture);
    QTest::newRow(qPrintable(QStringLiteral("SizedPictureDialog, %1").arg(QLatin1String(what)))) << int(Sized);
    QTest::newRow(qPrintable(QStringLiteral("PictureLinkDialog, %1").arg(QLatin1String(what)))) << int(PictureLink);
}

// Sends a real click to the button, so the dialog's own OK handling runs, just as it would for a
// user.
void pressOk(QWidget *dialog)
{
    QTest::mouseClick(child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
}

} // namespace

// There are no data members, so nothing carries over from one test or row to the next.
class PictureDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void composeTag_data();
    void composeTag();
    void typedAndPickedThroughTheKeyboard_data();
    void typedAndPickedThroughTheKeyboard();
    void originalSizeFlagToggles_data();
    void originalSizeFlagToggles();
    void widthIsAlways64();
    void fieldsKeptAcrossOpenings_data();
    void fieldsKeptAcrossOpenings();
    void cancelCloseBoxAndEscape_data();
    void cancelCloseBoxAndEscape();
};

// The expected tag is a caret, the format, an "o" for original size, the id, a caret, the title
// and a caret. The sized dialog puts ":64" after the id, and the link dialog puts "^url^" and the
// address in front.
void PictureDialogsTest::composeTag_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("originalSize");
    QTest::addColumn<QString>("link"); // PictureLinkDialog only; a null string leaves the field untouched
    QTest::addColumn<QString>("tag");

    // clang-format off
    QTest::newRow("picture") << int(Picture) << "jpg" << "123" << "Кот" << false << QString() << "^jpg123^Кот^";
    // The flag goes between format and id: "jpg", "o" and "123" give "jpgo123".
    QTest::newRow("picture, original size") << int(Picture) << "jpg" << "123" << "Кот" << true << QString()
                                            << "^jpgo123^Кот^";
    QTest::newRow("picture, jpeg") << int(Picture) << "jpeg" << "5" << "Кот" << true << QString() << "^jpego5^Кот^";
    // The format box takes free text, so a format missing from its list must reach the tag
    // unchanged.
    QTest::newRow("picture, format not in the list") << int(Picture) << "bmp" << "123" << "Кот" << false << QString()
                                                     << "^bmp123^Кот^";
    QTest::newRow("picture, empty title") << int(Picture) << "jpg" << "123" << "" << false << QString() << "^jpg123^^";
    // Empty fields drop out but the separators stay, which leaves three bare carets.
    QTest::newRow("picture, all empty") << int(Picture) << "" << "" << "" << false << QString() << "^^^";
    // The title is expected character for character, so this tag has four carets instead of three.
    QTest::newRow("picture, caret in title") << int(Picture) << "jpg" << "1" << "a^b" << false << QString()
                                             << "^jpg1^a^b^";
    // clang-format on

    // clang-format off
    QTest::newRow("width") << int(Sized) << "jpg" << "123" << "Кот" << false << QString() << "^jpg123:64^Кот^";
    QTest::newRow("width, original size") << int(Sized) << "jpg" << "123" << "Кот" << true << QString()
                                          << "^jpgo123:64^Кот^";
    QTest::newRow("width, png") << int(Sized) << "png" << "7" << "Лого" << false << QString() << "^png7:64^Лого^";
    // The width is not one of the columns, so ":64" remains even when the other fields are empty.
    QTest::newRow("width, text fields empty") << int(Sized) << "" << "" << "" << false << QString() << "^:64^^";
    // clang-format on

    // clang-format off
    QTest::newRow("link, untouched address") << int(PictureLink) << "jpg" << "123" << "Кот" << false << QString()
                                             << "^url^http://^jpg123^Кот^";
    QTest::newRow("link, original size") << int(PictureLink) << "jpg" << "123" << "Кот" << true << QString()
                                         << "^url^http://^jpgo123^Кот^";
    QTest::newRow("link, gif") << int(PictureLink) << "gif" << "45" << "Баннер" << false << "http://example.org/a"
                               << "^url^http://example.org/a^gif45^Баннер^";
    // Unlike QString(), the literal "" becomes an empty but non-null string, so the test does
    // clear the address. One caret then closes the "url" part and three come from the empty
    // picture tag.
    QTest::newRow("link, all empty") << int(PictureLink) << "" << "" << "" << false << "" << "^url^^^^";
    // clang-format on
}

void PictureDialogsTest::composeTag()
{
    QFETCH(int, kind);
    QFETCH(QString, format);
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(bool, originalSize);
    QFETCH(QString, link);
    QFETCH(QString, tag);

    const auto dialog = make(kind);
    auto *editId = child<QLineEdit>(dialog.get(), "idEdit");
    auto *formatBox = child<QComboBox>(dialog.get(), "formatBox");
    auto *editTitle = child<QLineEdit>(dialog.get(), "titleEdit");
    auto *check = child<QCheckBox>(dialog.get(), "originalSizeBox");
    // QVERIFY returns from the test on failure, so a renamed widget is reported here instead of
    // crashing on a null pointer below.
    QVERIFY(editId && formatBox && editTitle && check);
    // Changes just the text of the editable box; the list and its entries are left alone.
    formatBox->setEditText(format);
    editId->setText(id);
    editTitle->setText(title);
    check->setChecked(originalSize);
    if (!link.isNull()) {
        auto *editLink = child<QLineEdit>(dialog.get(), "addressEdit");
        QVERIFY(editLink);
        editLink->setText(link);
    }
    QCOMPARE(dialog->composeTag(), tag);
}

void PictureDialogsTest::typedAndPickedThroughTheKeyboard_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("formatKeys"); // keys pressed in the format box after clearing it
    QTest::addColumn<QString>("formatTyped");
    QTest::addColumn<QString>("tag");

    // Up from "jpg" picks "jpeg"; typed text keeps its case and is not
    // swapped for a list entry.
    // clang-format off
    QTest::newRow("PictureDialog, picked") << int(Picture) << QList<int>{Qt::Key_Up} << "" << "^jpeg5^Кот^";
    // The list holds "jpg", so this row shows that a match differing in case does not replace what
    // was typed: the tag has "JPG5".
    QTest::newRow("PictureDialog, typed upper case") << int(Picture) << QList<int>{} << "JPG" << "^JPG5^Кот^";
    QTest::newRow("SizedPictureDialog, typed") << int(Sized) << QList<int>{} << "bmp" << "^bmp5:64^Кот^";
    QTest::newRow("PictureLinkDialog, picked") << int(PictureLink) << QList<int>{Qt::Key_Down} << ""
                                         << "^url^http://^png5^Кот^";
    // clang-format on
}

// Goes through the real key handling, which composeTag() bypasses: an id is typed, a format is
// picked or typed, and Enter confirms. The title comes from the text given to openFor().
void PictureDialogsTest::typedAndPickedThroughTheKeyboard()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, formatKeys);
    QFETCH(QString, formatTyped);
    QFETCH(QString, tag);

    const auto dialog = make(kind);
    QSignalSpy inserted(dialog.get(), &PictureDialogBase::insertTag);
    auto *formatBox = child<QComboBox>(dialog.get(), "formatBox");
    QVERIFY(formatBox);
    const ModalOutcome outcome = withModal([&] { dialog->openFor(QStringLiteral("Кот")); },
                                           [&](QWidget *) {
                                               typeText(child<QLineEdit>(dialog.get(), "idEdit"), QStringLiteral("5"));
                                               formatBox->setFocus();
                                               // The keys act on the entry the box shows on
                                               // opening, so the rows count their steps from "jpg".
                                               for (int key : formatKeys)
                                                   QTest::keyClick(formatBox, Qt::Key(key));
                                               // Rows that pick with the arrows have no typed text
                                               // and must keep the picked entry.
                                               if (!formatTyped.isEmpty()) {
                                                   // With everything selected, the typed text replaces
                                                   // the current format instead of being added to it.
                                                   formatBox->lineEdit()->selectAll();
                                                   typeText(formatBox->lineEdit(), formatTyped);
                                               }
                                               // Enter in the format box reaches the default button.
                                               QTest::keyClick(formatBox->lineEdit(), Qt::Key_Return);
                                           });
    QVERIFY(outcome.shown);
    QVERIFY(!dialog->isVisible());
    // Exactly one emission: Enter must not both accept the box and press the button twice over.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toString(), tag);
    // By default an editable QComboBox adds typed text to its list on Return. The count of four
    // shows that this did not happen.
    QCOMPARE(formatBox->count(), 4);
}

void PictureDialogsTest::originalSizeFlagToggles_data()
{
    addKindRows("two clicks");
}

// Opens the same dialog twice and clicks the check box once each time. Because the box keeps its
// state between openings, the first click sets the flag and the second clears it.
void PictureDialogsTest::originalSizeFlagToggles()
{
    QFETCH(int, kind);

    const auto dialog = make(kind);
    QSignalSpy inserted(dialog.get(), &PictureDialogBase::insertTag);
    auto *check = child<QCheckBox>(dialog.get(), "originalSizeBox");
    // Set once for both openings, so the two tags can differ in the flag alone.
    child<QLineEdit>(dialog.get(), "idEdit")->setText(QStringLiteral("9"));
    for (int opening = 0; opening < 2; ++opening) {
        const ModalOutcome outcome = withModal([&] { dialog->openFor(QStringLiteral("t")); },
                                               [&](QWidget *) {
                                                   // A check box reacts to clicks on its indicator and
                                                   // label, not on empty space beside them. Without a
                                                   // position the click would go to the centre of the
                                                   // widget, which may be such empty space.
                                                   QTest::mouseClick(check, Qt::LeftButton, {},
                                                                     QPoint(6, check->height() / 2));
                                                   pressOk(dialog.get());
                                               });
        QVERIFY(outcome.shown);
    }

    QCOMPARE(inserted.count(), 2);
    const QString set = inserted.at(0).at(0).toString();
    const QString clear = inserted.at(1).at(0).toString();
    // A search and not a full comparison, because the text around this part differs between the
    // three dialogs.
    QVERIFY2(set.contains(QLatin1String("^jpgo9")), qPrintable(set));
    // "^jpg9" does not occur in a tag with "^jpgo9", so a flag that stayed set fails here.
    QVERIFY2(clear.contains(QLatin1String("^jpg9")), qPrintable(clear));
    // The flag adds the one letter and nothing else.
    QCOMPARE(QString(set).replace(QLatin1String("jpgo9"), QLatin1String("jpg9")), clear);
}

// Tries to change the width by typing and to reach its field with Tab. Both must fail, and the tag
// must still say 64.
void PictureDialogsTest::widthIsAlways64()
{
    SizedPictureDialog dialog;
    QSignalSpy inserted(&dialog, &SizedPictureDialog::insertTag);
    auto *editW = child<QLineEdit>(&dialog, "widthEdit");
    QVERIFY(editW);
    // Starts as true so that the check below fails if the callback never gets as far as reading
    // the focus.
    bool widthFocused = true;
    const ModalOutcome outcome = withModal([&] { dialog.openFor(QStringLiteral("Кот")); },
                                           [&](QWidget *) {
                                               typeText(editW, QStringLiteral("1"));
                                               auto *editId = child<QLineEdit>(&dialog, "idEdit");
                                               // Tab moves on from the id field; if the width field
                                               // accepted the focus, this is how a user could get
                                               // into it.
                                               editId->setFocus();
                                               QTest::keyClick(editId, Qt::Key_Tab);
                                               widthFocused = editW->hasFocus();
                                               pressOk(&dialog);
                                           });
    QVERIFY(outcome.shown);
    QVERIFY(!editW->isEnabled());
    QVERIFY(!widthFocused);
    QCOMPARE(editW->text(), QStringLiteral("64"));
    QCOMPARE(inserted.count(), 1);
    // No id was typed, so the width follows the format directly.
    QCOMPARE(inserted.at(0).at(0).toString(), QStringLiteral("^jpg:64^Кот^"));
}

// The tags combine what the cancelled opening left behind: Down gives "png", Space gives "o",
// typing gives "77". The title is empty because the second opening passes no text.
void PictureDialogsTest::fieldsKeptAcrossOpenings_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tag");

    QTest::newRow("PictureDialog") << int(Picture) << "^pngo77^^";
    QTest::newRow("SizedPictureDialog") << int(Sized) << "^pngo77:64^^";
    QTest::newRow("PictureLinkDialog") << int(PictureLink) << "^url^http://example.org^pngo77^^";
}

// The first opening changes the fields and cancels, the second confirms at once. Cancelling
// withholds the tag but does not restore the fields, while the title is set anew from openFor()
// each time.
void PictureDialogsTest::fieldsKeptAcrossOpenings()
{
    QFETCH(int, kind);
    QFETCH(QString, tag);

    const auto dialog = make(kind);
    QSignalSpy inserted(dialog.get(), &PictureDialogBase::insertTag);
    auto *editId = child<QLineEdit>(dialog.get(), "idEdit");
    auto *formatBox = child<QComboBox>(dialog.get(), "formatBox");
    auto *editTitle = child<QLineEdit>(dialog.get(), "titleEdit");
    auto *check = child<QCheckBox>(dialog.get(), "originalSizeBox");
    auto *editLink = child<QLineEdit>(dialog.get(), "addressEdit");
    QVERIFY(editId && formatBox && editTitle && check);
    // The address field must exist in the link dialog and be absent from the other two, so a null
    // editLink is expected for those.
    QCOMPARE(editLink != nullptr, kind == PictureLink);

    { // Everything changed, then "Отмена".
        const ModalOutcome outcome = withModal([&] { dialog->openFor(QStringLiteral("Кот")); },
                                               [&](QWidget *) {
                                                   typeText(editId, QStringLiteral("77"));
                                                   QTest::keyClick(formatBox, Qt::Key_Down);
                                                   QTest::keyClick(check, Qt::Key_Space);
                                                   if (editLink) {
                                                       editLink->end(false);
                                                       typeText(editLink, QStringLiteral("example.org"));
                                                   }
                                                   QTest::mouseClick(child<QPushButton>(dialog.get(), "cancelButton"),
                                                                     Qt::LeftButton);
                                               });
        QVERIFY(outcome.shown);
    }
    // A marker that differs from an empty title, so a callback that never ran cannot pass for a
    // cleared field.
    QString titleOnOpening = QStringLiteral("not read");
    { // Opened with nothing selected.
        const ModalOutcome outcome = withModal([&] { dialog->openFor(QString()); },
                                               [&](QWidget *) {
                                                   titleOnOpening = editTitle->text();
                                                   pressOk(dialog.get());
                                               });
        QVERIFY(outcome.shown);
    }

    QCOMPARE(titleOnOpening, QString());
    // The spy covers both openings, so a count of one also proves that the cancelled one emitted
    // nothing.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toString(), tag);
}

void PictureDialogsTest::cancelCloseBoxAndEscape_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("how");

    for (const char *how : {"Отмена", "close box", "Esc, then close box"}) {
        for (int kind : {int(Picture), int(Sized), int(PictureLink)}) {
            // Indexed by kind, so the entries must follow the order of the Kind enumeration.
            static const char *const names[] = {"PictureDialog", "SizedPictureDialog", "PictureLinkDialog"};
            QTest::addRow("%s, %s", names[kind], how) << kind << QString::fromUtf8(how);
        }
    }
}

// Each way out must hide the dialog without emitting a tag. Escape is the exception: it must leave
// the dialog open, and close() then ends that row.
void PictureDialogsTest::cancelCloseBoxAndEscape()
{
    QFETCH(int, kind);
    QFETCH(QString, how);

    const auto dialog = make(kind);
    QSignalSpy inserted(dialog.get(), &PictureDialogBase::insertTag);
    // Only the Escape rows overwrite this; the initial true lets the others pass the check below.
    bool shownAfterEscape = true;
    const ModalOutcome outcome = withModal(
        [&] { dialog->openFor(QStringLiteral("Кот")); },
        [&](QWidget *) {
            if (how == QStringLiteral("Отмена")) {
                QTest::mouseClick(child<QPushButton>(dialog.get(), "cancelButton"), Qt::LeftButton);
                // Calling close() as well would hide a cancel button that does nothing.
                return;
            }
            if (how.startsWith(QLatin1String("Esc"))) {
                QTest::keyClick(child<QLineEdit>(dialog.get(), "idEdit"), Qt::Key_Escape);
                shownAfterEscape = dialog->isVisible();
            }
            dialog->close();
        });
    QVERIFY(outcome.shown);
    // Without this check, a dialog that withModal() had to close itself would look the same as one
    // that closed properly.
    QVERIFY(!outcome.closedByForce);
    QVERIFY(shownAfterEscape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(inserted.count(), 0);
}

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PictureDialogsTest)
#include "PictureDialogsTest.moc"
