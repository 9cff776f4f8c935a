/*
 * Checks the running line dialog: the tag it composes, its editable lists, its two colour buttons
 * with their drop-down panel, and the ways to confirm or dismiss it. Colours appear in the tables
 * as short strings, which colorFrom() turns into the choices a button holds, and pickFromPanel()
 * makes such a choice with the mouse. Tests that need a visible window either show the dialog and
 * wait for it, or open it with openFor() inside withModal() and act in the second callback.
 * Emitted tags are read from a QSignalSpy created before the opening. One test changes the
 * application palette, a state shared by the whole process, so cleanup() puts it back after every
 * test.
 */
#include "support/DialogTestSupport.h"

#include "dialogs/ColorDropDown.h"
#include "dialogs/RunningLineDialog.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// "auto", "RRGGBB" or "system:<QPalette role name>".
markup::ColorChoice colorFrom(const QString &text)
{
    if (text == QLatin1String("auto"))
        return markup::AutomaticColor{};
    if (text.startsWith(QLatin1String("system:"))) {
        // The prefix "system:" is seven characters long, so mid(7) leaves the role name. The named
        // byte array keeps the characters alive for the lookup, which gives -1 for a name that is
        // not a colour role.
        const QByteArray role = text.mid(7).toLatin1();
        return markup::SystemColor{QMetaEnum::fromType<QPalette::ColorRole>().keyToValue(role.constData())};
    }
    // Text that is not hexadecimal converts to 0 and so becomes black without any error; a typing
    // mistake in a table shows up only as a wrong colour.
    const uint rgb = text.toUInt(nullptr, 16);
    // Each cast keeps the lowest eight bits. For "FF8000" the shifts give FF, FF80 and FF8000,
    // which are cut to FF, 80 and 00.
    return markup::Rgb{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
}

// Clicks `dropDown` and, in the panel that drops down, the choice `choiceName`.
// Returns false when the panel did not open or had no such choice.
bool pickFromPanel(ColorDropDown *dropDown, const char *choiceName)
{
    bool found = false;
    const auto click = [&] { QTest::mouseClick(dropDown, Qt::LeftButton, {}, QPoint(10, dropDown->height() / 2)); };
    // The first callback opens the panel, the second works on it while it is open.
    const ModalOutcome outcome = withPopup(click, [&](QWidget *panel) {
        auto *choice = panel->findChild<QAbstractButton *>(QLatin1String(choiceName));
        // Noted here because the panel gets closed whether or not the choice exists, so the
        // outcome alone would not tell the two cases apart.
        found = choice != nullptr;
        if (choice)
            QTest::mouseClick(choice, Qt::LeftButton);
        else
            panel->close();
    });
    // The last condition makes the choice itself responsible for closing the panel: one that
    // leaves it open counts as a failure.
    return outcome.shown && found && !outcome.closedByForce;
}

} // namespace

// Qt Test calls initTestCase() once before the tests and cleanup() after each one, including each
// row of a table. The remaining slots do not depend on one another, as each builds its own
// widgets.
class RunningLineDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void composeTag_data();
    void composeTag();
    void typedIntoTheLists_data();
    void typedIntoTheLists();
    void colorsFromThePanel_data();
    void colorsFromThePanel();
    void systemColorForTheBackground();
    void otherColorsChooser_data();
    void otherColorsChooser();
    void panelChoices();
    void keyboardInTheColourGrid_data();
    void keyboardInTheColourGrid();
    void okInsertsTagAndHides_data();
    void okInsertsTagAndHides();
    void cancelCloseBoxAndEscape_data();
    void cancelCloseBoxAndEscape();
    void fieldsKeptAcrossOpenings();

private:
    // The application palette from before the first test, which cleanup() restores.
    QPalette m_palette;
};

void RunningLineDialogTest::initTestCase()
{
    m_palette = QApplication::palette();
}

// Restoring here and not at the end of the test matters because a failed check returns early and
// would leave the changed palette to the tests that follow.
void RunningLineDialogTest::cleanup()
{
    QApplication::setPalette(m_palette);
}

// The tag lists type, background, direction, duration and text colour, then the text. The columns
// have the text colour before the background, so the two colours swap places between a row and its
// tag.
void RunningLineDialogTest::composeTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("textColor");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("tag");

    // clang-format off
    QTest::newRow("defaults") << "Привет" << "Scroll" << "left" << "100" << "auto" << "FFFFFF"
                              << "^run:Scroll:FFFFFF:left:100:000000^Привет^";
    // Automatic gives 000000 for the background too, not the white the dialog starts with.
    QTest::newRow("red text, automatic background") << "Привет" << "Scroll" << "left" << "100" << "FF0000" << "auto"
                                                    << "^run:Scroll:000000:left:100:FF0000^Привет^";
    // Two different colours, neither of them a default, so a mix-up of the two positions cannot go
    // unnoticed.
    QTest::newRow("background second, text colour fifth")
        << "Привет" << "Scroll" << "left" << "100" << "0A0B0C" << "FF8000"
        << "^run:Scroll:FF8000:left:100:0A0B0C^Привет^";
    QTest::newRow("other type, direction, duration") << "Привет" << "Alternate" << "right" << "50" << "auto"
                                                     << "FFFFFF" << "^run:Alternate:FFFFFF:right:50:000000^Привет^";
    // "Bounce" is not in the list; the type box accepts free text.
    QTest::newRow("type typed by hand") << "Привет" << "Bounce" << "left" << "100" << "auto" << "FFFFFF"
                                        << "^run:Bounce:FFFFFF:left:100:000000^Привет^";
    // An empty field keeps its colon, so the later fields stay in their positions: "left",
    // nothing, "000000".
    QTest::newRow("empty duration") << "Привет" << "Scroll" << "left" << "" << "auto" << "FFFFFF"
                                    << "^run:Scroll:FFFFFF:left::000000^Привет^";
    QTest::newRow("empty text") << "" << "Scroll" << "left" << "100" << "auto" << "FFFFFF"
                                << "^run:Scroll:FFFFFF:left:100:000000^^";
    // Empty type, direction and duration leave their colons behind, giving "run::FFFFFF:::000000".
    // The colours have no empty state and are still written.
    QTest::newRow("every text field empty") << "" << "" << "" << "" << "auto" << "FFFFFF"
                                            << "^run::FFFFFF:::000000^^";
    // clang-format on
}

// Fills the widgets directly and never opens the dialog, so this covers the composition alone. The
// direction is held by "positionBox" and the duration by "loopEdit".
void RunningLineDialogTest::composeTag()
{
    QFETCH(QString, text);
    QFETCH(QString, type);
    QFETCH(QString, direction);
    QFETCH(QString, duration);
    QFETCH(QString, textColor);
    QFETCH(QString, background);
    QFETCH(QString, tag);

    RunningLineDialog dialog;
    auto *editText = child<QLineEdit>(&dialog, "textEdit");
    auto *typeBox = child<QComboBox>(&dialog, "kindBox");
    auto *directionBox = child<QComboBox>(&dialog, "positionBox");
    auto *editLoop = child<QLineEdit>(&dialog, "loopEdit");
    auto *colText = child<ColorDropDown>(&dialog, "textColorBox");
    auto *colBg = child<ColorDropDown>(&dialog, "backgroundColorBox");
    // Stops the test if a lookup failed, before the pointers are used.
    QVERIFY(editText && typeBox && directionBox && editLoop && colText && colBg);
    editText->setText(text);
    typeBox->setEditText(type);
    directionBox->setEditText(direction);
    editLoop->setText(duration);
    // Goes straight to the button's stored choice; choosing through the panel is tested
    // separately.
    colText->setColor(colorFrom(textColor));
    colBg->setColor(colorFrom(background));
    QCOMPARE(dialog.composeTag(), tag);
}

void RunningLineDialogTest::typedIntoTheLists_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter"); // Enter in the box presses OK; otherwise Tab, then a click on OK
    QTest::addColumn<QString>("tag");

    // Leaving the box must neither change the case to the list's entry nor
    // add the text to the list.
    // clang-format off
    QTest::newRow("type in lower case, Tab") << "kindBox" << "scroll" << false
                                             << "^run:scroll:FFFFFF:left:100:000000^Привет^";
    QTest::newRow("type in lower case, Enter") << "kindBox" << "scroll" << true
                                               << "^run:scroll:FFFFFF:left:100:000000^Привет^";
    // Return is the key on which an editable QComboBox normally adds new text to its list, so this
    // row exercises the entry count checked at the end.
    QTest::newRow("type not in the list, Enter") << "kindBox" << "Bounce" << true
                                                 << "^run:Bounce:FFFFFF:left:100:000000^Привет^";
    QTest::newRow("direction in upper case, Tab") << "positionBox" << "RIGHT" << false
                                                  << "^run:Scroll:FFFFFF:RIGHT:100:000000^Привет^";
    // With nothing typed, the box stays empty after the deletion and the tag gets two colons in a
    // row.
    QTest::newRow("direction emptied, Enter") << "positionBox" << "" << true
                                              << "^run:Scroll:FFFFFF::100:000000^Привет^";
    // clang-format on
}

// Replaces the text of one box with key presses, leaves the box by Enter or by Tab, and compares
// the emitted tag as well as the length of the list.
void RunningLineDialogTest::typedIntoTheLists()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, tag);

    RunningLineDialog dialog;
    QSignalSpy inserted(&dialog, &RunningLineDialog::insertTag);
    // The name comes from the table, so one body serves both boxes.
    auto *list = dialog.findChild<QComboBox *>(box);
    QVERIFY(list);
    // Taken before the dialog opens, to compare with the count after the typing.
    const int entries = list->count();
    const ModalOutcome outcome = withModal([&] { dialog.openFor(QStringLiteral("Привет")); },
                                           [&](QWidget *) {
                                               list->setFocus();
                                               list->lineEdit()->selectAll();
                                               // Typing over the selection would be enough for the
                                               // other rows, but the row with no text needs this
                                               // key to empty the box.
                                               QTest::keyClick(list->lineEdit(), Qt::Key_Delete);
                                               typeText(list->lineEdit(), typed);
                                               if (enter) {
                                                   QTest::keyClick(list->lineEdit(), Qt::Key_Return);
                                               } else {
                                                   // Tab takes the focus away, which is the moment a
                                                   // combo box may swap the text for a matching entry.
                                                   // OK is clicked afterwards so that such a swap would
                                                   // show in the tag.
                                                   QTest::keyClick(list->lineEdit(), Qt::Key_Tab);
                                                   QTest::mouseClick(child<QPushButton>(&dialog, "okButton"),
                                                                     Qt::LeftButton);
                                               }
                                           });
    QVERIFY(outcome.shown);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toString(), tag);
    QCOMPARE(list->count(), entries);
}

// Both colours are listed after the choice, so each row also shows that the other button kept its
// colour.
void RunningLineDialogTest::colorsFromThePanel_data()
{
    QTest::addColumn<QString>("dropDown");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("textColorString");
    QTest::addColumn<QString>("backgroundColorString");

    // clang-format off
    QTest::newRow("red text") << "textColorBox" << "color_FF0000" << "FF0000" << "FFFFFF";
    // The background goes from FFFFFF to 000000 here, so the automatic choice has a visible
    // effect.
    QTest::newRow("automatic background") << "backgroundColorBox" << "automaticChoice" << "000000" << "000000";
    QTest::newRow("grey background") << "backgroundColorBox" << "color_969696" << "000000" << "969696";
    // The text starts at 000000, so matching the white background is the result of the choice and
    // not of the defaults.
    QTest::newRow("white text") << "textColorBox" << "color_FFFFFF" << "FFFFFF" << "FFFFFF";
    // clang-format on
}

// Makes the choice with the mouse and checks it both through the colour getters and in the
// composed tag.
void RunningLineDialogTest::colorsFromThePanel()
{
    QFETCH(QString, dropDown);
    QFETCH(QString, choice);
    QFETCH(QString, textColorString);
    QFETCH(QString, backgroundColorString);

    RunningLineDialog dialog;
    // Pins down the starting colours; the rows are written on the assumption that the untouched
    // one keeps them.
    QCOMPARE(dialog.textColorString(), QStringLiteral("000000"));
    QCOMPARE(dialog.backgroundColorString(), QStringLiteral("FFFFFF"));
    auto *button = dialog.findChild<ColorDropDown *>(dropDown);
    QVERIFY(button);
    dialog.show();
    // The clicks and the panel need a window that is actually on the screen, and show() alone does
    // not wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QVERIFY(pickFromPanel(button, qPrintable(choice)));
    QCOMPARE(dialog.textColorString(), textColorString);
    QCOMPARE(dialog.backgroundColorString(), backgroundColorString);
    child<QLineEdit>(&dialog, "textEdit")->setText(QStringLiteral("Привет"));
    // The background goes in as the first argument because it is second in the tag, well ahead of
    // the text colour.
    QCOMPARE(dialog.composeTag(),
             QStringLiteral("^run:Scroll:%1:left:100:%2^Привет^").arg(backgroundColorString, textColorString));
}

// A system colour is stored as a palette role and turned into a value when it is read. The test
// changes the palette twice and expects the string to follow.
void RunningLineDialogTest::systemColorForTheBackground()
{
    QPalette palette = QApplication::palette();
    // An unusual value, so that finding 123456 in the tag proves it was read from this palette.
    palette.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(palette);

    RunningLineDialog dialog;
    auto *colBg = child<ColorDropDown>(&dialog, "backgroundColorBox");
    QVERIFY(colBg);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(pickFromPanel(colBg, "systemColor_Highlight"));
    // Compares the stored choice, not its present value: a plain RGB 123456 would give the same
    // tag but fail here.
    QVERIFY(colBg->color() == markup::ColorChoice(markup::SystemColor{QPalette::Highlight}));
    child<QLineEdit>(&dialog, "textEdit")->setText(QStringLiteral("Привет"));
    QCOMPARE(dialog.composeTag(), QStringLiteral("^run:Scroll:123456:left:100:000000^Привет^"));

    // The choice stays "the highlight colour", so a new palette is followed,
    // also while the dialog is hidden. Qt posts the palette change.
    dialog.hide();
    palette.setColor(QPalette::Highlight, QColor(0xAB, 0xCD, 0xEF));
    QApplication::setPalette(palette);
    // Processes events and retries until the value matches or the time runs out. A single
    // comparison straight after setPalette() could still see 123456.
    QTRY_COMPARE(dialog.backgroundColorString(), QStringLiteral("ABCDEF"));
    QCOMPARE(dialog.composeTag(), QStringLiteral("^run:Scroll:ABCDEF:left:100:000000^Привет^"));
}

void RunningLineDialogTest::otherColorsChooser_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("textColorString");

    QTest::newRow("colour chosen") << true << "0A0B0C";
    // Cancelling must leave the red that the test sets beforehand, not the colour entered in the
    // chooser.
    QTest::newRow("chooser cancelled") << false << "FF0000";
}

// Two helpers are nested: withModal() waits for the colour dialog, and the callback that triggers
// it uses pickFromPanel() to click the entry in the panel.
void RunningLineDialogTest::otherColorsChooser()
{
    QFETCH(bool, accepted);
    QFETCH(QString, textColorString);

    RunningLineDialog dialog;
    auto *colText = child<ColorDropDown>(&dialog, "textColorBox");
    QVERIFY(colText);
    // Gives the button a colour that is not its default, so the chooser can be seen to start from
    // it.
    colText->setColor(markup::Rgb{255, 0, 0});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Invalid until the chooser is read, so the comparison with red fails if the callback did not
    // run.
    QColor offered;
    bool picked = false;
    const auto pick = [&] { picked = pickFromPanel(colText, "otherColorsChoice"); };
    const ModalOutcome chooser = withModal<QColorDialog>(pick, [&](QColorDialog *colorDialog) {
        offered = colorDialog->currentColor();
        // Done in both rows. In the cancelled one it gives the chooser a changed colour that must
        // be thrown away. In the accepted one, 10, 11 and 12 become "0A0B0C".
        colorDialog->setCurrentColor(QColor(10, 11, 12));
        if (accepted)
            colorDialog->accept();
        else
            colorDialog->reject();
    });
    QVERIFY(picked);
    QVERIFY(chooser.shown);
    // Lets the event loop run until no modal window remains, so the button's colour is not read
    // while the chooser is still finishing.
    QTRY_VERIFY(!QApplication::activeModalWidget());

    QVERIFY(!chooser.closedByForce);
    QCOMPARE(offered, QColor(255, 0, 0));
    QCOMPARE(dialog.textColorString(), textColorString);
}

// Examines the panel without opening it, on a button that belongs to no dialog.
void RunningLineDialogTest::panelChoices()
{
    ColorDropDown dropDown;
    auto *panel = dropDown.menu();
    QVERIFY(panel);
    QStringList captions;
    for (auto *button : panel->findChildren<QAbstractButton *>()) {
        // Buttons without a caption are skipped. Each remaining one is recorded as caption, bar
        // and tool tip, so a single list comparison covers both texts and the number of such
        // buttons.
        if (!button->text().isEmpty())
            captions << button->text() + QLatin1Char('|') + button->toolTip();
    }
    // Makes the result independent of the order in which the panel creates its children.
    captions.sort();
    // Two choices with captions, and no "none" choice.
    QCOMPARE(captions, (QStringList{"Автоматически|Автоматически", "Другие цвета...|Другие цвета"}));
    QVERIFY(!panel->isTearOffEnabled());
    // Looks for one swatch per role under the same "systemColor_" names that the other tests
    // click; a missing role is named in the failure message.
    for (const char *role : {"Window", "WindowText", "Button", "ButtonText", "Highlight", "HighlightedText"})
        QVERIFY2(panel->findChild<QAbstractButton *>(QStringLiteral("systemColor_") + QLatin1String(role)), role);
}

// The expected swatches follow from the layout of the grid, so rearranging the colours means
// working these rows out again.
void RunningLineDialogTest::keyboardInTheColourGrid_data()
{
    QTest::addColumn<QString>("dropDown");
    QTest::addColumn<QString>("chosen");   // the colour chosen before the grid opens
    QTest::addColumn<QString>("opening");  // "Space" or "Alt+Down" on the button
    QTest::addColumn<QString>("startsOn"); // the current swatch once the grid is open
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QString>("movesTo");
    QTest::addColumn<int>("closing");
    QTest::addColumn<QString>("result"); // the colour chosen afterwards

    // clang-format off
    QTest::newRow("Space, right, Return") << "textColorBox" << "FF0000" << "Space" << "color_FF0000"
                                          << QList<int>{Qt::Key_Right} << "color_FF9900" << int(Qt::Key_Return)
                                          << "FF9900";
    // Opens with the other key combination and confirms with the keypad's Enter, which Qt reports
    // as a different key from Return.
    QTest::newRow("Alt+Down, up and left, keypad Enter")
        << "backgroundColorBox" << "FFFFFF" << "Alt+Down" << "color_FFFFFF"
        << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Left} << "color_800080" << int(Qt::Key_Enter) << "800080";
    // Down enters the grid from the automatic choice, and two steps to the right then reach
    // 333300.
    QTest::newRow("from automatic down into the grid, Space")
        << "textColorBox" << "auto" << "Space" << "automaticChoice"
        << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right} << "color_333300" << int(Qt::Key_Space)
        << "333300";
    // The first Up goes to 000080, as the Escape row below also shows; the second leaves the grid
    // at the top and lands on the automatic choice.
    QTest::newRow("up from the grid to automatic") << "backgroundColorBox" << "0000FF" << "Alt+Down"
                                                  << "color_0000FF" << QList<int>{Qt::Key_Up, Qt::Key_Up}
                                                  << "automaticChoice" << int(Qt::Key_Return) << "auto";
    // Moving down past the last colours continues into the system swatches. The result is the
    // role, not the colour it stands for at the moment.
    QTest::newRow("down into the system colours") << "textColorBox" << "00CCFF" << "Space" << "color_00CCFF"
                                                 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
                                                 << "systemColor_HighlightedText" << int(Qt::Key_Return)
                                                 << "system:HighlightedText";
    // The focus moves to 000080, yet the button keeps 0000FF: moving alone chooses nothing.
    QTest::newRow("Esc chooses nothing") << "textColorBox" << "0000FF" << "Space" << "color_0000FF"
                                         << QList<int>{Qt::Key_Up} << "color_000080" << int(Qt::Key_Escape)
                                         << "0000FF";
    // clang-format on
}

// The grid works from the keyboard alone: it opens on the chosen colour,
// the arrows move a visible focus frame from swatch to swatch, Return,
// Enter or Space chooses, and Esc closes the grid but not the dialog.
void RunningLineDialogTest::keyboardInTheColourGrid()
{
    QFETCH(QString, dropDown);
    QFETCH(QString, chosen);
    QFETCH(QString, opening);
    QFETCH(QString, startsOn);
    QFETCH(QList<int>, moves);
    QFETCH(QString, movesTo);
    QFETCH(int, closing);
    QFETCH(QString, result);

    RunningLineDialog dialog;
    auto *button = dialog.findChild<ColorDropDown *>(dropDown);
    QVERIFY(button);
    // Must come before the grid opens, since the chosen colour decides which swatch is current at
    // first.
    button->setColor(colorFrom(chosen));
    dialog.show();
    // Waits for an active window, not merely a visible one, because keyboard focus depends on it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    button->setFocus();
    QVERIFY(button->hasFocus());

    // Identifies the current swatch by the object name of the focused widget. The text for no
    // focus matches none of the expected names.
    const auto current = []() -> QString {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(no focus)");
    };
    QString first;
    QString moved;
    // Stays false if the expected swatch is missing or does not have the focus, so the check below
    // covers those cases as well.
    bool framed = false;
    const auto open = [&] {
        if (opening == QLatin1String("Space"))
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::keyClick(button, Qt::Key_Down, Qt::AltModifier);
    };
    const ModalOutcome outcome = withPopup(open, [&](QWidget *panel) {
        first = current();
        // Without a widget, Qt Test sends the key to wherever keyboard input currently goes, so
        // each arrow starts from the swatch reached by the one before. The cast is needed because
        // a bare nullptr fits both the widget and the window overload.
        for (int key : moves)
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key(key));
        moved = current();
        // The current swatch shows a frame that it has not without the focus.
        if (auto *swatch = panel->findChild<QAbstractButton *>(movesTo); swatch && swatch->hasFocus()) {
            const QImage focused = swatch->grab().toImage();
            // The same swatch is grabbed with and without the focus, so its own colour cancels out
            // and only the focus drawing differs.
            swatch->clearFocus();
            const QImage unfocused = swatch->grab().toImage();
            // The closing key acts on the current swatch, so the focus has to be back before it is
            // sent.
            swatch->setFocus();
            const auto differs = [&](int x, int y) { return focused.pixel(x, y) != unfocused.pixel(x, y); };
            // Compares one pixel in from the middle of each edge: left, top, right and bottom. In
            // an image 20 pixels wide the columns are 1 and 18. All four must differ, so a mark on
            // one side does not count as a frame.
            framed = differs(1, focused.height() / 2) && differs(focused.width() / 2, 1)
                  && differs(focused.width() - 2, focused.height() / 2)
                  && differs(focused.width() / 2, focused.height() - 2);
        }
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key(closing));
    });
    QVERIFY(outcome.shown);
    QVERIFY2(!outcome.closedByForce, "the closing key left the grid open");
    QCOMPARE(first, startsOn);
    QCOMPARE(moved, movesTo);
    QVERIFY(framed);
    QVERIFY(!button->menu()->isVisible());
    QVERIFY(dialog.isVisible());
    // For the Escape row the expected result is the colour set at the start, so this also checks
    // that nothing was chosen.
    QVERIFY(button->color() == colorFrom(result));
}

void RunningLineDialogTest::okInsertsTagAndHides_data()
{
    QTest::addColumn<QString>("pressedOn");

    QTest::newRow("click on OK") << "okButton";
    QTest::newRow("Enter in the text field") << "textEdit";
    QTest::newRow("Enter in the type box") << "kindBox";
    // Return on a colour button has to confirm the dialog; in the grid test it is Space and
    // Alt+Down that open the panel.
    QTest::newRow("Enter on a colour button") << "backgroundColorBox";
}

// Whatever widget triggers it, confirming must emit one tag and hide the dialog. The fields keep
// their defaults, and the text comes from openFor().
void RunningLineDialogTest::okInsertsTagAndHides()
{
    QFETCH(QString, pressedOn);

    RunningLineDialog dialog;
    QSignalSpy inserted(&dialog, &RunningLineDialog::insertTag);
    const ModalOutcome outcome = withModal([&] { dialog.openFor(QStringLiteral("Привет")); },
                                           [&](QWidget *) {
                                               auto *target = dialog.findChild<QWidget *>(pressedOn);
                                               // Inside the lambda a failed QVERIFY returns from
                                               // the lambda only. The failure is still recorded,
                                               // and the checks after withModal() run as well.
                                               QVERIFY(target);
                                               // In an editable box the typing happens in its inner
                                               // line edit, so the key goes there, as it would for
                                               // a user.
                                               if (auto *box = qobject_cast<QComboBox *>(target))
                                                   target = box->lineEdit();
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
    QCOMPARE(inserted.at(0).at(0).toString(), QStringLiteral("^run:Scroll:FFFFFF:left:100:000000^Привет^"));
}

void RunningLineDialogTest::cancelCloseBoxAndEscape_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Отмена") << "Отмена";
    QTest::newRow("close box") << "close box";
    QTest::newRow("Esc, then close box") << "Esc";
}

// Cancel and the close box must hide the dialog without a tag. Escape must leave it visible, so
// that row goes on to close() afterwards.
void RunningLineDialogTest::cancelCloseBoxAndEscape()
{
    QFETCH(QString, how);

    RunningLineDialog dialog;
    QSignalSpy inserted(&dialog, &RunningLineDialog::insertTag);
    // Overwritten in the Escape row alone; the other two rows pass the later check with this
    // value.
    bool shownAfterEscape = true;
    const ModalOutcome outcome = withModal(
        [&] { dialog.openFor(QStringLiteral("Привет")); },
        [&](QWidget *) {
            if (how == QStringLiteral("Отмена")) {
                QTest::mouseClick(child<QPushButton>(&dialog, "cancelButton"), Qt::LeftButton);
                // Leaves at once, so that the cancel button has to close the dialog without help
                // from close().
                return;
            }
            if (how == QLatin1String("Esc")) {
                QTest::keyClick(child<QLineEdit>(&dialog, "loopEdit"), Qt::Key_Escape);
                shownAfterEscape = dialog.isVisible();
            }
            dialog.close();
        });
    QVERIFY(outcome.shown);
    QVERIFY(!outcome.closedByForce);
    QVERIFY(shownAfterEscape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(inserted.count(), 0);
}

// Changes the fields and cancels, then opens again and confirms. The changes must survive the
// cancelling, while the text is replaced by whatever the new opening passes, here nothing.
void RunningLineDialogTest::fieldsKeptAcrossOpenings()
{
    RunningLineDialog dialog;
    QSignalSpy inserted(&dialog, &RunningLineDialog::insertTag);
    auto *editText = child<QLineEdit>(&dialog, "textEdit");
    auto *typeBox = child<QComboBox>(&dialog, "kindBox");
    auto *directionBox = child<QComboBox>(&dialog, "positionBox");
    auto *editLoop = child<QLineEdit>(&dialog, "loopEdit");
    auto *colText = child<ColorDropDown>(&dialog, "textColorBox");
    QVERIFY(editText && typeBox && directionBox && editLoop && colText);

    { // Everything but the text changed, then "Отмена".
        bool picked = false;
        const ModalOutcome outcome = withModal([&] { dialog.openFor(QStringLiteral("Привет")); },
                                               [&](QWidget *) {
                                                   // Up from the initial "Scroll" selects "Alternate",
                                                   // as the final tag shows.
                                                   QTest::keyClick(typeBox, Qt::Key_Up);
                                                   directionBox->lineEdit()->selectAll();
                                                   typeText(directionBox->lineEdit(), QStringLiteral("right"));
                                                   // Without the selection, the digits would be added
                                                   // to the initial "100" instead of replacing it.
                                                   editLoop->selectAll();
                                                   typeText(editLoop, QStringLiteral("50"));
                                                   // Opens the panel on top of the modal dialog. The
                                                   // result is kept in a variable and checked after the
                                                   // dialog has closed.
                                                   picked = pickFromPanel(colText, "color_FF0000");
                                                   QTest::mouseClick(child<QPushButton>(&dialog, "cancelButton"),
                                                                     Qt::LeftButton);
                                               });
        QVERIFY(outcome.shown);
        QVERIFY(picked);
    }
    // Not empty on purpose, so the later comparison fails if the field was never read.
    QString textOnOpening = QStringLiteral("not read");
    { // Opened with nothing selected.
        const ModalOutcome outcome = withModal([&] { dialog.openFor(QString()); },
                                               [&](QWidget *) {
                                                   // Read before OK is pressed, to see the field as the
                                                   // opening left it.
                                                   textOnOpening = editText->text();
                                                   QTest::mouseClick(child<QPushButton>(&dialog, "okButton"),
                                                                     Qt::LeftButton);
                                               });
        QVERIFY(outcome.shown);
    }

    QCOMPARE(textOnOpening, QString());
    // Counts both openings together, so the cancelled one must have emitted nothing.
    QCOMPARE(inserted.count(), 1);
    // The type, direction, duration and text colour come from the cancelled opening, the
    // background was never changed, and the empty text leaves two carets at the end.
    QCOMPARE(inserted.at(0).at(0).toString(), QStringLiteral("^run:Alternate:FFFFFF:right:50:FF0000^^"));
}

// Defines main(), so this source has to be built as a program separate from other tests that do
// the same.
QTEST_MAIN(RunningLineDialogTest)
#include "RunningLineDialogTest.moc"
