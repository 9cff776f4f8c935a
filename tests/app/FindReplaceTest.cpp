/*
 * Covers search and replace on two levels: first the bare functions, on strings and on texts read
 * in pieces, then the find and replace dialogs, driven by button clicks against an editor in a
 * shown window. A typical dialog test builds a Window, selects the starting point, fills in the
 * fields, presses a button and compares the selection, the text and the message boxes that came
 * up. Those boxes are modal, so clicks go through a helper that answers and records them. Tables
 * come from the _data slots, whose column names must match the QFETCH calls.
 */
#include "app/FindReplace.h"
#include "app/QtTranslations.h"
#include "app/TextSearch.h"

#include "editor/ColoringEditor.h"
#include "support/DialogTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

#include <functional>

using app::SearchOptions;
using app::FindReplace;

namespace {

// One message box as it looked before it was answered. The values are copied out because the box
// may be gone by the time a test looks at them. answeringBoxes fills the fields by position, so
// their order must stay in step with it. owner is a bare pointer, meant for comparing with a
// dialog that still exists.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget *owner = nullptr;
    Qt::TextFormat format = Qt::AutoText;
};

// Runs `action` and answers every message box it opens with OK, recording
// each. Any other modal window still up after the timeout is closed, so a
// test fails instead of hanging.
QList<SeenBox> answeringBoxes(const std::function<void()> &action, int timeoutMs = 5000)
{
    QList<SeenBox> seen;
    const ModalOutcome outcome = withEachModal<QMessageBox>(
        action,
        [&](QMessageBox *box) {
            // The box is read before the click, which closes it. One without an OK button is
            // rejected instead, so that it can't keep the action waiting; the recorded buttons
            // then show the difference.
            seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget(),
                         box->textFormat()});
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        },
        timeoutMs);
    // qFail records the failure but doesn't leave the function, so the boxes seen so far still
    // reach the caller.
    if (outcome.closedByForce)
        QTest::qFail("a modal window was left open and closed after the timeout", __FILE__, __LINE__);
    return seen;
}

// Looks a control up by object name and type among all descendants. A null dialog, an unknown name
// or a control of another type gives null, so tests use it both to reach a control and to prove
// that one is absent.
template <typename T>
T *field(const QDialog *dialog, const char *name)
{
    return dialog ? dialog->findChild<T *>(QLatin1String(name)) : nullptr;
}

// A text that is read a piece at a time, keeping the longest piece asked for.
struct PieceReader {
    QString text;
    qsizetype longestRead = 0;
    // A stretch read twice counts twice, which is how needless rereading shows up.
    qsizetype charsRead = 0;

    // The source holds this reader by pointer and the size as it is now. The reader must therefore
    // stay alive and in place while the source is in use, and changes to the length of its text
    // must come before this call.
    app::TextSource source()
    {
        return {text.size(), [this](qsizetype start, qsizetype end) {
                    longestRead = std::max(longestRead, end - start);
                    charsRead += end - start;
                    return text.mid(start, end - start);
                }};
    }
};

// Windows from the smallest possible up to one larger than any text here.
const QList<qsizetype> windows = {1, 2, 3, 4, 5, 7, 64};

// The main window's part in this: an editor in a shown window.
struct Window {
    // The order of the members matters at destruction: finder goes first, while the editor it is
    // bound to still exists, and then the widget deletes the editor as its child.
    QWidget window;
    editor::ColoringEditor *editor = new editor::ColoringEditor(&window);
    FindReplace finder;

    explicit Window(const QString &text = QString())
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        editor->setEditorFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        window.resize(480, 320);
        editor->setPlainText(text);
        finder.setEditor(editor);
        window.show();
    }

    // start becomes the anchor and end the caret. Equal values place a bare caret without a
    // selection: select(0, 0) is how tests go back to the start of the text.
    void select(int start, int end)
    {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }
    // The text as held, no-break spaces included, lines split by line feeds.
    QString text() const
    {
        // toPlainText() would turn no-break spaces into plain ones and so hide their loss.
        // toRawText() keeps them but marks paragraph ends with U+2029, hence the replacement.
        return editor->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    QPair<int, int> selection() const
    {
        const QTextCursor cursor = editor->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
};

// Looks all controls up first and touches none of them if one is missing, so false means an
// unfilled dialog. Only the wanted direction is checked: radio buttons exclude each other, so the
// other one is cleared by that.
bool fillFind(QDialog *dialog, const QString &what, bool matchCase, bool wholeWord, bool down)
{
    auto *text = field<QLineEdit>(dialog, "FindText");
    auto *caseBox = field<QCheckBox>(dialog, "MatchCase");
    auto *wordBox = field<QCheckBox>(dialog, "WholeWord");
    auto *direction = field<QRadioButton>(dialog, down ? "DirectionDown" : "DirectionUp");
    if (!text || !caseBox || !wordBox || !direction)
        return false;
    text->setText(what);
    caseBox->setChecked(matchCase);
    wordBox->setChecked(wholeWord);
    direction->setChecked(true);
    return true;
}

bool fillReplace(QDialog *dialog, const QString &what, const QString &with, bool matchCase, bool wholeWord)
{
    auto *text = field<QLineEdit>(dialog, "FindText");
    auto *replacement = field<QLineEdit>(dialog, "ReplaceText");
    auto *caseBox = field<QCheckBox>(dialog, "MatchCase");
    auto *wordBox = field<QCheckBox>(dialog, "WholeWord");
    if (!text || !replacement || !caseBox || !wordBox)
        return false;
    text->setText(what);
    replacement->setText(with);
    caseBox->setChecked(matchCase);
    wordBox->setChecked(wholeWord);
    return true;
}

// Presses a dialog button, answering the boxes it opens.
QList<SeenBox> press(const QDialog *dialog, const char *button)
{
    auto *pushButton = field<QPushButton>(dialog, button);
    // A missing or disabled button is reported as a made-up box. A test that expects no box then
    // fails on the count, and one that compares the title shows which button it was.
    if (!pushButton || !pushButton->isEnabled()) {
        SeenBox missing;
        missing.title = QStringLiteral("no enabled button ") + QLatin1String(button);
        return {missing};
    }
    return answeringBoxes([pushButton] { pushButton->click(); });
}

} // namespace

// Qt Test runs the private slots as tests. One with a _data partner runs once per row of it, and a
// failed check made in the slot itself ends that row only.
class FindReplaceTest : public QObject
{
    Q_OBJECT

private slots:
    // The search rules.

    void findDown_data()
    {
        // expected is the start of the first match that begins at or after from, or -1. The search
        // doesn't wrap: in "abc abc" from 5, the match at 4 has already begun and nothing follows.
        // For a whole word, letters of any script in the table, digits and underscores next to the
        // match rule it out, while punctuation, line breaks and the ends of the text don't.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("expected");

        // clang-format off
        QTest::newRow("other case") << "xx ABC" << "abc" << 0 << false << false << 3;
        QTest::newRow("other case, match case") << "xx ABC" << "abc" << 0 << true << false << -1;
        QTest::newRow("match case picks the same case") << "ABC abc" << "abc" << 0 << true << false << 4;
        QTest::newRow("Cyrillic other case") << "это МИР" << "мир" << 0 << false << false << 4;
        QTest::newRow("Cyrillic, match case") << "это МИР" << "мир" << 0 << true << false << -1;
        QTest::newRow("match at from") << "abcabc" << "abc" << 3 << false << false << 3;
        QTest::newRow("match begun before from is skipped") << "abcabc" << "abc" << 1 << false << false << 3;
        QTest::newRow("no wrap-around") << "abc abc" << "abc" << 5 << false << false << -1;
        QTest::newRow("from the end") << "abc" << "abc" << 3 << false << false << -1;
        QTest::newRow("longer than the text") << "ab" << "abc" << 0 << false << false << -1;
        QTest::newRow("empty search text") << "abc" << "" << 0 << false << false << -1;
        QTest::newRow("across a line break") << "one\ntwo" << "e\nt" << 0 << false << false << 2;
        // The "cat" at 3 is the tail of concat and the one at 7 is followed by an s, so the one at
        // 12 is the first to stand alone.
        QTest::newRow("word: inside a longer word skipped") << "concat cats cat" << "cat" << 0 << false << true << 12;
        QTest::newRow("word: only parts of words") << "concat cats" << "cat" << 0 << false << true << -1;
        QTest::newRow("word: digits join words") << "a1 a" << "a" << 0 << false << true << 3;
        QTest::newRow("word: underscore joins words") << "a_b a" << "a" << 0 << false << true << 4;
        QTest::newRow("word: Cyrillic letters join words") << "кот котик кот" << "кот" << 1 << false << true << 10;
        QTest::newRow("word: punctuation separates") << "(cat)" << "cat" << 0 << false << true << 1;
        QTest::newRow("word: start and end of text") << "cat" << "cat" << 0 << false << true << 0;
        // The a at 1 has an x before it. That x lies before from, yet it still counts, so the
        // search must look one character back and then go on to 3.
        QTest::newRow("word: judged on the text before from") << "xa a" << "a" << 1 << false << true << 3;
        // An edge that is itself no word character needs no break beside it: "-y" may follow the x
        // directly.
        QTest::newRow("word: edge that is no word character") << "x-y" << "-y" << 0 << false << true << 1;
        QTest::newRow("word: line break separates") << "cat\ncat" << "cat" << 1 << false << true << 4;
        // clang-format on
    }

    void findDown()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(int, from);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(int, expected);
        QCOMPARE(app::findDown(text, what, from, SearchOptions{matchCase, wholeWord}), qsizetype(expected));
        // Read in windows, every seam between them falls somewhere in the table.
        for (qsizetype window : windows) {
            PieceReader reader{text};
            // The window size may change how much is read at a time, but not the answer. With a
            // window of 1 even a three-letter word spans several windows.
            QCOMPARE(app::findDown(reader.source(), what, from, SearchOptions{matchCase, wholeWord}, window),
                     qsizetype(expected));
        }
    }

    void findUp_data()
    {
        // before bounds the end of the match, not its start. With before 6 in "abc abc" the match
        // at 4 would end at 7, so the one at 0 is the answer, while before 3 still admits the
        // match that ends right there.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("expected");

        // clang-format off
        QTest::newRow("last match from the end") << "abc abc" << "abc" << 7 << false << false << 4;
        QTest::newRow("match must end before the point") << "abc abc" << "abc" << 6 << false << false << 0;
        QTest::newRow("match ending at the point") << "abc abc" << "abc" << 3 << false << false << 0;
        QTest::newRow("no wrap-around") << "abc abc" << "abc" << 2 << false << false << -1;
        QTest::newRow("from the start") << "abc" << "abc" << 0 << false << false << -1;
        QTest::newRow("other case") << "ABC x" << "abc" << 5 << false << false << 0;
        QTest::newRow("other case, match case") << "ABC x" << "abc" << 5 << true << false << -1;
        QTest::newRow("empty search text") << "abc" << "" << 3 << false << false << -1;
        QTest::newRow("longer than the text") << "ab" << "abc" << 2 << false << false << -1;
        QTest::newRow("word: inside a longer word skipped") << "cat cats concat" << "cat" << 15 << false << true << 0;
        QTest::newRow("word: only parts of words") << "cats concat" << "cat" << 11 << false << true << -1;
        // The a at 2 ends at 3 and so keeps within the bound, but the x behind it makes it part of
        // a longer word. Characters past the point thus count for the word test although a match
        // may not reach them.
        QTest::newRow("word: judged on the text after the point") << "a ax" << "a" << 3 << false << true << 0;
        // clang-format on
    }

    void findUp()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(int, before);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(int, expected);
        QCOMPARE(app::findUp(text, what, before, SearchOptions{matchCase, wholeWord}), qsizetype(expected));
        for (qsizetype window : windows) {
            PieceReader reader{text};
            QCOMPARE(app::findUp(reader.source(), what, before, SearchOptions{matchCase, wholeWord}, window),
                     qsizetype(expected));
        }
    }

    // A long text is searched a window at a time and only as far as the match.
    void windowedSearchReadsOnlyPieces_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        // "cat" stands alone at 1000 and 90000; "concat" at 50000 holds it as a part.
        QTest::newRow("down, near") << true << 0 << 1000;
        QTest::newRow("down, far") << true << 1001 << 90000;
        // With the bound at 90003 the word at 90000 just fits. In the next row it is one character
        // short, so the search has to go back past concat to 1000.
        QTest::newRow("up, near") << false << 90003 << 90000;
        QTest::newRow("up, far") << false << 90002 << 1000;
        QTest::newRow("down, none") << true << 90001 << -1;
    }

    void windowedSearchReadsOnlyPieces()
    {
        QFETCH(bool, down);
        QFETCH(int, from);
        QFETCH(int, expected);
        PieceReader reader{QString(100'000, QLatin1Char('x'))};
        const auto put = [&](qsizetype at, const QString &word) {
            // Overwrites as many characters as it puts in, blanks included, so the length and all
            // other positions stay put. The blanks make the word stand alone among the x's, and at
            // is the place of its first letter, one behind the leading blank.
            reader.text.replace(at - 1, word.size() + 2, QLatin1Char(' ') + word + QLatin1Char(' '));
        };
        put(1000, QStringLiteral("cat"));
        // "con" takes 49997 to 49999, so the "cat" inside begins at 50000. A search for whole
        // words has to pass over it, or the far rows would stop there.
        put(49997, QStringLiteral("concat"));
        put(90000, QStringLiteral("cat"));
        constexpr qsizetype window = 4096;
        const SearchOptions options{false, true};
        const qsizetype found = down ? app::findDown(reader.source(), u"cat", from, options, window)
                                     : app::findUp(reader.source(), u"cat", from, options, window);
        QCOMPARE(found, qsizetype(expected));
        // A piece may exceed the window by 5 characters: room for the three letters of "cat", so
        // that a match across a seam can be seen whole, and for one neighbour on either side.
        QVERIFY(reader.longestRead <= window + 3 + 2);
        const qsizetype distance = expected < 0 ? reader.text.size() - from : std::abs(expected - from);
        // The reading may grow with the way to the match, but not with the text: "down, near" is
        // allowed 1000 + 2 * 4096 = 9192 of the 100000 characters. Without a match the way is the
        // rest of the text, here 100000 - 90001 = 9999.
        QVERIFY2(reader.charsRead <= distance + 2 * window, qPrintable(QString::number(reader.charsRead)));
    }

    void isSearchText_data()
    {
        // The selection has to be the search text from end to end, so "abcd" doesn't count as
        // "abc". Letter case is waived unless matchCase is set.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("expected");

        // clang-format off
        QTest::newRow("same") << "abc" << "abc" << true << true;
        QTest::newRow("other case") << "ABC" << "abc" << false << true;
        QTest::newRow("other case, match case") << "ABC" << "abc" << true << false;
        QTest::newRow("Cyrillic other case") << "МИР" << "мир" << false << true;
        QTest::newRow("longer selection") << "abcd" << "abc" << false << false;
        QTest::newRow("nothing selected") << "" << "abc" << false << false;
        // clang-format on
    }

    void isSearchText()
    {
        QFETCH(QString, selected);
        QFETCH(QString, what);
        QFETCH(bool, matchCase);
        QFETCH(bool, expected);
        QCOMPARE(app::isSearchText(selected, what, matchCase), expected);
    }

    void replaceAllFrom_data()
    {
        // expected is the whole text after the change, including the part before from. With no
        // match it is empty and count is 0, so a caller has to look at count first, or it would
        // replace the document with nothing.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("with");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");

        // clang-format off
        QTest::newRow("every match") << "a a a" << "a" << "b" << 0 << false << false << "b b b" << 3;
        QTest::newRow("matches before from stay") << "a a a" << "a" << "b" << 2 << false << false << "a b b" << 2;
        QTest::newRow("a match begun before from stays") << "abcabc" << "abc" << "x" << 1 << false << false
                                                         << "abcx" << 1;
        QTest::newRow("other case") << "A a" << "a" << "b" << 0 << false << false << "b b" << 2;
        QTest::newRow("match case") << "A a" << "a" << "b" << 0 << true << false << "A b" << 1;
        QTest::newRow("whole word") << "cat cats concat cat" << "cat" << "dog" << 0 << false << true
                                    << "dog cats concat dog" << 2;
        QTest::newRow("no overlaps") << "aaaa" << "aa" << "b" << 0 << false << false << "bb" << 2;
        // Matches are taken from the left and don't overlap: the pair at 0 becomes b, and the
        // single a left over stays.
        QTest::newRow("odd run") << "aaa" << "aa" << "b" << 0 << false << false << "ba" << 1;
        // Inserted text isn't searched again, or this replacement would never come to an end; the
        // count stays at the two matches of the old text.
        QTest::newRow("replacement holds the search text") << "a a" << "a" << "aa" << 0 << false << false
                                                           << "aa aa" << 2;
        QTest::newRow("empty replacement deletes") << "a-b-c" << "-" << "" << 0 << false << false << "abc" << 2;
        QTest::newRow("line breaks") << "a\nb\na" << "\n" << " " << 0 << false << false << "a b a" << 2;
        QTest::newRow("no match") << "xyz" << "a" << "b" << 0 << false << false << "" << 0;
        QTest::newRow("no match after from") << "a b" << "a" << "b" << 1 << false << false << "" << 0;
        // clang-format on
    }

    void replaceAllFrom()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(QString, with);
        QFETCH(int, from);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QString, expected);
        QFETCH(int, count);
        const app::ReplaceAllResult result = app::replaceAllFrom(text, what, with, from, {matchCase, wholeWord});
        QCOMPARE(result.count, qsizetype(count));
        QCOMPARE(result.text, expected);
    }

    void messages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("notFound");
        QTest::addColumn<QString>("replaced");

        // clang-format off
        QTest::newRow("three") << 3 << "a" << "Search string 'a' not found" << "3 occurence(s) of 'a' were replaced";
        QTest::newRow("one, Cyrillic") << 1 << "мир" << "Search string 'мир' not found"
                                       << "1 occurence(s) of 'мир' were replaced";
        // The search text is user input and may hold %1 itself. If the message were built by
        // chained QString::arg calls in the wrong order, a later call would fill in those marks.
        QTest::newRow("placeholders in the text") << 2 << "%1 %2" << "Search string '%1 %2' not found"
                                                  << "2 occurence(s) of '%1 %2' were replaced";
        // clang-format on
    }

    void messages()
    {
        QFETCH(int, count);
        QFETCH(QString, what);
        QFETCH(QString, notFound);
        QFETCH(QString, replaced);
        QCOMPARE(app::notFoundMessage(what), notFound);
        QCOMPARE(app::replacedMessage(count, what), replaced);
    }

    // The find dialog.

    void findDialogFirstOpening()
    {
        Window w(QStringLiteral("abc abc"));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // A letter is selected to show that opening the dialog neither copies the selection into
        // the search field nor changes it.
        w.select(4, 5);
        // The dialog is made when it is first shown; until then the getter gives null.
        QVERIFY(!w.finder.findDialog());

        // Opening searches nothing: no box, the selection as it was.
        const QList<SeenBox> boxes = answeringBoxes([&] { w.finder.showFind(); });
        QCOMPARE(boxes.size(), 0);
        QCOMPARE(w.selection(), qMakePair(4, 5));

        QDialog *dialog = w.finder.findDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Найти"));
        QVERIFY(field<QLineEdit>(dialog, "FindText"));
        QCOMPARE(field<QLineEdit>(dialog, "FindText")->text(), QString());
        QCOMPARE(field<QLineEdit>(dialog, "FindText")->maxLength(), 255);
        QVERIFY(field<QRadioButton>(dialog, "DirectionUp")->isChecked());
        QVERIFY(!field<QRadioButton>(dialog, "DirectionDown")->isChecked());
        QVERIFY(!field<QCheckBox>(dialog, "MatchCase")->isChecked());
        QVERIFY(!field<QCheckBox>(dialog, "WholeWord")->isChecked());
        QVERIFY(!field<QLineEdit>(dialog, "ReplaceText"));
        QVERIFY(!field<QPushButton>(dialog, "ReplaceButton"));
        QVERIFY(field<QPushButton>(dialog, "CancelButton"));
    }

    // The dialogs' own texts are Russian, as the desktop's are on a Russian
    // desktop: the title, each field's label, the options and the buttons.
    void dialogTextsAreRussian_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        // An empty control name stands for the dialog's title, and the row is then called "find
        // title" or "replace title". The & in a text marks the shortcut letter and is compared
        // too.
        const auto row = [](bool replace, const char *control, const char *text) {
            QTest::addRow("%s %s", replace ? "replace" : "find", *control ? control : "title")
                << replace << QString::fromLatin1(control) << QString::fromUtf8(text);
        };
        row(false, "", "Найти");
        row(false, "FindText", "Ч&то:");
        row(false, "WholeWord", "Только слово &целиком");
        row(false, "MatchCase", "С &учетом регистра");
        row(false, "Direction", "Направление");
        row(false, "DirectionUp", "&Вверх");
        row(false, "DirectionDown", "Вн&из");
        row(false, "FindNextButton", "&Найти далее");
        row(false, "CancelButton", "Отмена");
        row(true, "", "Заменить");
        row(true, "FindText", "Ч&то:");
        row(true, "ReplaceText", "Ч&ем:");
        row(true, "WholeWord", "Только слово &целиком");
        row(true, "MatchCase", "С &учетом регистра");
        row(true, "FindNextButton", "&Найти далее");
        row(true, "ReplaceButton", "&Заменить");
        row(true, "ReplaceAllButton", "Заменить &все");
        row(true, "CancelButton", "Отмена");
    }

    void dialogTextsAreRussian()
    {
        QFETCH(bool, replace);
        QFETCH(QString, control);
        QFETCH(QString, text);

        Window w(QStringLiteral("abc"));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The show call has to come before the getter, since it is what creates the dialog.
        replace ? w.finder.showReplace() : w.finder.showFind();
        QDialog *dialog = replace ? w.finder.replaceDialog() : w.finder.findDialog();
        QVERIFY(dialog);
        QString shown;
        if (control.isEmpty()) {
            shown = dialog->windowTitle();
        } else if (auto *edit = dialog->findChild<QLineEdit *>(control)) {
            // A field is named by the label whose key leads to it.
            for (const QLabel *label : dialog->findChildren<QLabel *>()) {
                if (label->buddy() == edit)
                    shown = label->text();
            }
        } else if (auto *button = dialog->findChild<QAbstractButton *>(control)) {
            shown = button->text();
        } else if (auto *group = dialog->findChild<QGroupBox *>(control)) {
            shown = group->title();
        } else {
            QFAIL("no such control");
        }
        QCOMPARE(shown, text);
    }

    // The boxes' captions and texts stay the component's own, with Qt's
    // Russian texts installed as the program installs them.
    void messagesKeepTheirWordingInARussianProgram()
    {
        QVERIFY(app::installQtTranslations());
        // The translators are children of the application and would stay in use for the tests that
        // follow; deleting one also removes it from the application. The guard runs after a failed
        // check too and, being declared before w, only once the window is gone.
        const auto removeTranslations = qScopeGuard([] {
            qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
        });
        Window w(QStringLiteral("a b a"));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.finder.showFind();
        QVERIFY(fillFind(w.finder.findDialog(), QStringLiteral("zz"), false, false, true));
        QList<SeenBox> boxes = press(w.finder.findDialog(), "FindNextButton");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Find"));
        QCOMPARE(boxes[0].text, QStringLiteral("Search string 'zz' not found"));
        w.finder.findDialog()->close();

        FindReplace replacer;
        replacer.setEditor(w.editor);
        replacer.showReplace();
        QVERIFY(fillReplace(replacer.replaceDialog(), QStringLiteral("zz"), QStringLiteral("c"), false, false));
        boxes = press(replacer.replaceDialog(), "ReplaceAllButton");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Replace"));
        QCOMPARE(boxes[0].text, QStringLiteral("Search string 'zz' not found"));
        QVERIFY(fillReplace(replacer.replaceDialog(), QStringLiteral("a"), QStringLiteral("c"), false, false));
        // Replace All works from the end of the selection to the end of the text, so the caret is
        // put at 0 to have both a's counted.
        w.select(0, 0);
        boxes = press(replacer.replaceDialog(), "ReplaceAllButton");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Replace"));
        QCOMPARE(boxes[0].text, QStringLiteral("2 occurence(s) of 'a' were replaced"));
    }

    void showingAnOpenDialogBringsItForward()
    {
        Window w(QStringLiteral("abc"));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.finder.showFind();
        QDialog *dialog = w.finder.findDialog();
        field<QLineEdit>(dialog, "FindText")->setText(QStringLiteral("typed"));
        // The main window is brought to the front first; otherwise the dialog could still be
        // active from its first opening and the check below would prove nothing. Activation goes
        // through the window system, hence the waiting.
        w.editor->activateWindow();
        QTRY_VERIFY(w.window.isActiveWindow());

        const QList<SeenBox> boxes = answeringBoxes([&] { w.finder.showFind(); });
        QCOMPARE(boxes.size(), 0);
        QCOMPARE(w.finder.findDialog(), dialog);
        QTRY_VERIFY(dialog->isActiveWindow());
        // What is being typed is kept, and nothing was searched for.
        QCOMPARE(field<QLineEdit>(dialog, "FindText")->text(), QStringLiteral("typed"));
        QCOMPARE(w.selection(), qMakePair(0, 0));
    }

    void searchButtonsNeedASearchText()
    {
        Window w;
        w.finder.showFind();
        w.finder.showReplace();
        // The three buttons of the replace dialog share one search field. Each round clears it
        // again at the end, so the next button also starts from an empty field.
        const QList<QPair<QDialog *, const char *>> buttons = {
            {w.finder.findDialog(), "FindNextButton"},
            {w.finder.replaceDialog(), "FindNextButton"},
            {w.finder.replaceDialog(), "ReplaceButton"},
            {w.finder.replaceDialog(), "ReplaceAllButton"},
        };
        for (const auto &[dialog, name] : buttons) {
            auto *text = field<QLineEdit>(dialog, "FindText");
            auto *button = field<QPushButton>(dialog, name);
            QVERIFY2(button, name);
            QVERIFY2(!button->isEnabled(), name);
            text->setText(QStringLiteral("x"));
            QVERIFY2(button->isEnabled(), name);
            text->clear();
            QVERIFY2(!button->isEnabled(), name);
        }
    }

    void findNext_data()
    {
        // A search sets out from the far side of the selection: down from its end, up from its
        // start. This keeps a selected match from being found again: with 4 to 7 selected in "abc
        // abc", going up gives 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("expected"); // -1: not found

        QTest::newRow("ABC for abc downward from the start") << "ABC" << 0 << 0 << "abc" << false << false << true << 0;
        QTest::newRow("ABC for abc, match case") << "ABC" << 0 << 0 << "abc" << true << false << true << -1;
        QTest::newRow("down from a selected match") << "abc abc" << 0 << 3 << "abc" << false << false << true << 4;
        QTest::newRow("down from a selection that is no match")
            << "abcabc" << 1 << 2 << "abc" << false << false << true << 3;
        QTest::newRow("down does not wrap") << "abc abc" << 5 << 5 << "abc" << false << false << true << -1;
        QTest::newRow("up from the end") << "abc abc" << 7 << 7 << "abc" << false << false << false << 4;
        QTest::newRow("up from a selected match") << "abc abc" << 4 << 7 << "abc" << false << false << false << 0;
        QTest::newRow("up does not wrap") << "abc abc" << 2 << 2 << "abc" << false << false << false << -1;
        QTest::newRow("up from the start of the text") << "abc" << 0 << 0 << "abc" << false << false << false << -1;
        QTest::newRow("whole word skips parts of words")
            << "cats concat cat" << 0 << 0 << "cat" << false << true << true << 12;
        QTest::newRow("whole word, only parts of words")
            << "cats concat" << 0 << 0 << "cat" << false << true << true << -1;
        QTest::newRow("whole word upward") << "cat cats" << 8 << 8 << "cat" << false << true << false << 0;
        QTest::newRow("on a later line") << "one\ntwo\nthree" << 0 << 0 << "THREE" << false << false << true << 8;
        QTest::newRow("no-break space is no space") << "a\u00A0b a b" << 0 << 0 << "a b" << false << false << true << 4;
        // Goes with the format check in the test: a box that took this for markup would show a
        // bold x instead of the tags.
        QTest::newRow("markup in the search text") << "x" << 0 << 0 << "<b>x</b>" << false << false << true << -1;
    }

    void findNext()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, what);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, down);
        QFETCH(int, expected);

        Window w(text);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.select(selStart, selEnd);
        w.finder.showFind();
        QDialog *dialog = w.finder.findDialog();
        QVERIFY(fillFind(dialog, what, matchCase, wholeWord, down));
        // The dialog has to be active before the press, or the focus check on the editor wouldn't
        // show that the search moved the focus there.
        QTRY_VERIFY(dialog->isActiveWindow());

        const QList<SeenBox> boxes = press(dialog, "FindNextButton");
        QVERIFY(dialog->isVisible());
        QCOMPARE(w.text(), text);
        if (expected >= 0) {
            QCOMPARE(boxes.size(), 0);
            // The match ends up selected from its start to its start plus the length of the search
            // text: "abc" found at 4 gives 4 to 7.
            QCOMPARE(w.selection(), qMakePair(expected, expected + int(what.size())));
            QTRY_VERIFY(w.editor->hasFocus());
        } else {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, QStringLiteral("Find"));
            QCOMPARE(boxes[0].text, QStringLiteral("Search string '%1' not found").arg(what));
            QCOMPARE(boxes[0].icon, QMessageBox::Information);
            QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(boxes[0].owner, dialog);
            // With the format left to be guessed, Qt could take a search text such as "<b>x</b>"
            // for markup and show it changed.
            QCOMPARE(boxes[0].format, Qt::PlainText);
            QCOMPARE(w.selection(), qMakePair(selStart, selEnd));
        }
        // The dialog's values became the component's own.
        QCOMPARE(w.finder.findText(), what);
        QCOMPARE(w.finder.matchCase(), matchCase);
        QCOMPARE(w.finder.wholeWord(), wholeWord);
        QCOMPARE(w.finder.direction(), down ? app::SearchDirection::Down : app::SearchDirection::Up);
    }

    void repeatedFindNextWalksThroughTheMatches_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QList<int>>("starts");

        QTest::newRow("down") << true << 0 << QList<int>{0, 4, 8};
        QTest::newRow("up") << false << 11 << QList<int>{8, 4, 0};
    }

    void repeatedFindNextWalksThroughTheMatches()
    {
        QFETCH(bool, down);
        QFETCH(int, caret);
        QFETCH(QList<int>, starts);

        Window w(QStringLiteral("ab1 ab2 ab3"));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.select(caret, caret);
        w.finder.showFind();
        QVERIFY(fillFind(w.finder.findDialog(), QStringLiteral("AB"), false, false, down));
        for (int start : starts) {
            QCOMPARE(press(w.finder.findDialog(), "FindNextButton").size(), 0);
            QCOMPARE(w.selection(), qMakePair(start, start + 2));
        }
        // The walk ends with one box and the last match still selected, as the search doesn't
        // start over from the other end.
        QCOMPARE(press(w.finder.findDialog(), "FindNextButton").size(), 1);
        QCOMPARE(w.selection(), qMakePair(starts.last(), starts.last() + 2));
    }

    void foundMatchIsScrolledIntoView()
    {
        QStringList lines;
        for (int i = 0; i < 2000; ++i)
            lines << QStringLiteral("line %1").arg(i);
        // Entry 1500 of 2000 is far below what a window 320 pixels high can show, so the match
        // can't be in view by chance.
        lines[1500] = QStringLiteral("the target line");
        Window w(lines.join(QLatin1Char('\n')));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.editor->moveCursor(QTextCursor::Start);
        w.editor->verticalScrollBar()->setValue(0);
        // Values set on the component before the dialog opens appear in its fields, so nothing has
        // to be filled in here before the press.
        w.finder.setFindText(QStringLiteral("target"));
        w.finder.setDirection(app::SearchDirection::Down);
        w.finder.showFind();

        QCOMPARE(press(w.finder.findDialog(), "FindNextButton").size(), 0);
        QCOMPARE(w.editor->textCursor().selectedText(), QStringLiteral("target"));
        QVERIFY(w.editor->verticalScrollBar()->value() > 0);
        QVERIFY(w.editor->viewport()->rect().contains(w.editor->cursorRect().center()));
    }

    void findAndReplaceKeepTheirOwnValues()
    {
        Window w(QStringLiteral("Abc abc"));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        FindReplace replacer; // the second component, bound to the same editor
        replacer.setEditor(w.editor);

        w.finder.showFind();
        QDialog *find = w.finder.findDialog();
        // Match case passes over "Abc" at 0, which leaves 4 to 7. The press makes the values the
        // component's own, and Cancel afterwards doesn't take them back.
        QVERIFY(fillFind(find, QStringLiteral("abc"), true, true, true));
        QCOMPARE(press(find, "FindNextButton").size(), 0);
        QCOMPARE(w.selection(), qMakePair(4, 7));
        field<QPushButton>(find, "CancelButton")->click();
        QVERIFY(!find->isVisible());

        // Typed but not searched for: not taken.
        w.finder.showFind();
        field<QLineEdit>(find, "FindText")->setText(QStringLiteral("zzz"));
        // The dialog object outlives close(): the same pointer is used further down, where the
        // fields show "abc" again and not the abandoned "zzz".
        find->close();

        replacer.showReplace();
        QDialog *replace = replacer.replaceDialog();
        QVERIFY(replace);
        QVERIFY(replace->isVisible());
        QCOMPARE(replace->windowTitle(), QStringLiteral("Заменить"));
        QCOMPARE(field<QLineEdit>(replace, "FindText")->text(), QString());
        QCOMPARE(field<QLineEdit>(replace, "ReplaceText")->text(), QString());
        QCOMPARE(field<QLineEdit>(replace, "ReplaceText")->maxLength(), 255);
        QVERIFY(!field<QCheckBox>(replace, "MatchCase")->isChecked());
        QVERIFY(!field<QCheckBox>(replace, "WholeWord")->isChecked());
        QVERIFY(replace->findChildren<QRadioButton *>().isEmpty());
        // Only Find Next is pressed after this, yet the replacement x is taken over as well, as
        // the second opening of the dialog shows.
        QVERIFY(fillReplace(replace, QStringLiteral("b"), QStringLiteral("x"), false, false));
        // The earlier search left 4 to 7 selected. From a caret at 0 the downward search hits the
        // b at 1.
        w.select(0, 0);
        QCOMPARE(press(replace, "FindNextButton").size(), 0);
        replace->close();

        w.finder.showFind();
        QCOMPARE(field<QLineEdit>(find, "FindText")->text(), QStringLiteral("abc"));
        QVERIFY(field<QCheckBox>(find, "MatchCase")->isChecked());
        QVERIFY(field<QCheckBox>(find, "WholeWord")->isChecked());
        QVERIFY(field<QRadioButton>(find, "DirectionDown")->isChecked());

        replacer.showReplace();
        QCOMPARE(field<QLineEdit>(replace, "FindText")->text(), QStringLiteral("b"));
        QCOMPARE(field<QLineEdit>(replace, "ReplaceText")->text(), QStringLiteral("x"));
        QVERIFY(!field<QCheckBox>(replace, "MatchCase")->isChecked());
        QCOMPARE(w.finder.findText(), QStringLiteral("abc"));
        QCOMPARE(replacer.findText(), QStringLiteral("b"));
    }

    void textsAreCutTo255Characters()
    {
        FindReplace finder;
        // 255 is also the limit of the dialogs' fields, so a text set from code can't be longer
        // than a field could hold. Setting texts needs neither an editor nor an open dialog.
        finder.setFindText(QString(300, QLatin1Char('f')));
        finder.setReplaceText(QString(256, QLatin1Char('r')));
        QCOMPARE(finder.findText(), QString(255, QLatin1Char('f')));
        QCOMPARE(finder.replaceText(), QString(255, QLatin1Char('r')));
    }

    // The replace dialog.

    void replaceDialogSearchesDownward()
    {
        Window w(QStringLiteral("abc abc"));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The component's direction is Up, and the replace dialog pays no heed to it. From caret 1
        // an upward search could find nothing, so the hit at 4 proves that this one goes down.
        QCOMPARE(w.finder.direction(), app::SearchDirection::Up);
        w.select(1, 1);
        w.finder.showReplace();
        QVERIFY(fillReplace(w.finder.replaceDialog(), QStringLiteral("abc"), QString(), false, false));
        const QList<SeenBox> boxes = press(w.finder.replaceDialog(), "FindNextButton");
        QCOMPARE(boxes.size(), 0);
        QCOMPARE(w.selection(), qMakePair(4, 7));

        // The match is still selected, so the second search starts at 7, the end of the text, and
        // doesn't wrap round to 0.
        const QList<SeenBox> notFound = press(w.finder.replaceDialog(), "FindNextButton");
        QCOMPARE(notFound.size(), 1);
        QCOMPARE(notFound[0].title, QStringLiteral("Replace"));
        QCOMPARE(notFound[0].text, QStringLiteral("Search string 'abc' not found"));
        QCOMPARE(notFound[0].owner, w.finder.replaceDialog());
    }

    void repeatedReplaceStepsThroughTheMatches()
    {
        Window w(QStringLiteral("a a a"));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.finder.showReplace();
        QDialog *dialog = w.finder.replaceDialog();
        QVERIFY(fillReplace(dialog, QStringLiteral("a"), QStringLiteral("b"), false, false));

        struct Step {
            QString text;
            QPair<int, int> selection;
            QString box; // empty: none
        };
        // Nothing is selected at first, so the first press has to find the a at 0, replace it and
        // select the next one at 2 to 3. After that a press replaces the selected match and moves
        // on. The third replaces the last match and reports in the same step that no more follow,
        // leaving the caret behind it at 5; the fourth changes nothing and reports again.
        const QList<Step> steps = {
            {QStringLiteral("b a a"), {2, 3}, {}},
            {QStringLiteral("b b a"), {4, 5}, {}},
            {QStringLiteral("b b b"), {5, 5}, QStringLiteral("Search string 'a' not found")},
            {QStringLiteral("b b b"), {5, 5}, QStringLiteral("Search string 'a' not found")},
        };
        for (int i = 0; i < steps.size(); ++i) {
            const QList<SeenBox> boxes = press(dialog, "ReplaceButton");
            QCOMPARE(w.text(), steps[i].text);
            QCOMPARE(w.selection(), steps[i].selection);
            QCOMPARE(boxes.size(), steps[i].box.isEmpty() ? 0 : 1);
            if (!boxes.isEmpty()) {
                QCOMPARE(boxes[0].title, QStringLiteral("Replace"));
                QCOMPARE(boxes[0].text, steps[i].box);
            }
        }
    }

    void replace_data()
    {
        // boxes is the number of message boxes that one press opens. Selected text that isn't the
        // search text is left alone, and the press only moves on to the next match: with "ab"
        // selected in "ab a", the a at 3 to 4 gets selected and nothing is replaced.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<int>("expectedStart");
        QTest::addColumn<int>("expectedEnd");
        QTest::addColumn<int>("boxes");

        // clang-format off
        QTest::newRow("selected other case is replaced") << "A a" << 0 << 1 << "a" << "bb" << false << "bb a" << 3
                                                          << 4 << 0;
        QTest::newRow("match case: other case stays") << "A a" << 0 << 1 << "a" << "b" << true << "A a" << 2 << 3 << 0;
        QTest::newRow("longer selection stays") << "ab a" << 0 << 2 << "a" << "b" << false << "ab a" << 3 << 4 << 0;
        // With nothing selected a search comes first. When it fails the press ends there, so there
        // is one box and not two.
        QTest::newRow("nothing selected, no match") << "xyz" << 1 << 1 << "a" << "b" << false << "xyz" << 1 << 1 << 1;
        QTest::newRow("last match, then not found") << "x a" << 2 << 3 << "a" << "b" << false << "x b" << 3 << 3 << 1;
        // From the caret at 0 the dash at 1 is found and deleted. The other dash thereby moves
        // from 3 to 2 and is selected as the next match.
        QTest::newRow("empty replacement deletes") << "a-b-c" << 0 << 0 << "-" << "" << false << "ab-c" << 2 << 3
                                                   << 0;
        // U+263A goes in as a question mark while the no-break space stays. The length is still
        // two characters, so the caret ends at 2.
        QTest::newRow("replacement is made document-safe") << "a" << 0 << 1 << "a" << "\u263A\u00A0" << false
                                                           << "?\u00A0" << 2 << 2 << 1;
        // clang-format on
    }

    void replace()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, what);
        QFETCH(QString, with);
        QFETCH(bool, matchCase);
        QFETCH(QString, expectedText);
        QFETCH(int, expectedStart);
        QFETCH(int, expectedEnd);
        QFETCH(int, boxes);

        Window w(text);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.select(selStart, selEnd);
        w.finder.showReplace();
        QVERIFY(fillReplace(w.finder.replaceDialog(), what, with, matchCase, false));
        QCOMPARE(press(w.finder.replaceDialog(), "ReplaceButton").size(), boxes);
        QCOMPARE(w.text(), expectedText);
        QCOMPARE(w.selection(), qMakePair(expectedStart, expectedEnd));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<QString>("message");

        // clang-format off
        QTest::newRow("a by b from the start") << "a a a" << 0 << 0 << "a" << "b" << false << false << "b b b"
                                               << "3 occurence(s) of 'a' were replaced";
        // Only text behind the end of the selection is changed, even if the selection itself holds
        // matches: the a's at 4 and 6 become b, those at 0 and 2 stay.
        QTest::newRow("matches before the selection stay") << "a a a a" << 0 << 3 << "a" << "b" << false << false
                                                           << "a a b b" << "2 occurence(s) of 'a' were replaced";
        QTest::newRow("match case") << "A a" << 0 << 0 << "a" << "b" << true << false << "A b"
                                    << "1 occurence(s) of 'a' were replaced";
        QTest::newRow("whole word") << "cat cats cat" << 0 << 0 << "CAT" << "dog" << false << true << "dog cats dog"
                                    << "2 occurence(s) of 'CAT' were replaced";
        // Writing the changed text back must not turn the no-break space into a plain one or join
        // the two lines.
        QTest::newRow("lines and no-break spaces kept") << "a\u00A0x\na" << 0 << 0 << "a" << "c" << false << false
                                                        << "c\u00A0x\nc" << "2 occurence(s) of 'a' were replaced";
        QTest::newRow("replacement is made document-safe") << "a a" << 0 << 0 << "a" << "\u263A" << false << false
                                                           << "? ?" << "2 occurence(s) of 'a' were replaced";
        QTest::newRow("no match after the caret") << "a b" << 1 << 1 << "a" << "b" << false << false << "a b"
                                                  << "Search string 'a' not found";
        QTest::newRow("no match at all") << "xyz" << 0 << 0 << "a" << "b" << false << false << "xyz"
                                         << "Search string 'a' not found";
        // clang-format on
    }

    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, what);
        QFETCH(QString, with);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QString, expectedText);
        QFETCH(QString, message);

        Window w(text);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.select(selStart, selEnd);
        w.finder.showReplace();
        QVERIFY(fillReplace(w.finder.replaceDialog(), what, with, matchCase, wholeWord));
        const QList<SeenBox> boxes = press(w.finder.replaceDialog(), "ReplaceAllButton");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Replace"));
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].icon, QMessageBox::Information);
        QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(boxes[0].owner, w.finder.replaceDialog());
        QCOMPARE(w.text(), expectedText);
        // After a change the selection collapses to its former end. That offset is still right
        // because only text behind it was altered: with 0 to 3 selected, the caret ends at 3.
        // Without a change the selection stays as it was.
        if (expectedText != text)
            QCOMPARE(w.selection(), qMakePair(selEnd, selEnd));
        else
            QCOMPARE(w.selection(), qMakePair(selStart, selEnd));
    }

    void undoDoesNotBringTheOldTextBack_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("replace") << false;
        QTest::newRow("replace all") << true;
    }

    void undoDoesNotBringTheOldTextBack()
    {
        QFETCH(bool, all);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The text is typed instead of being given to Window, so that the document has something
        // to undo; the check after it makes sure of that, or the undo calls below would prove
        // nothing.
        QTest::keyClicks(w.editor, QStringLiteral("a a"));
        QVERIFY(w.editor->document()->isUndoAvailable());
        // Typing left the caret at 3, behind the last a, where a downward search would find
        // nothing.
        w.editor->moveCursor(QTextCursor::Start);
        w.finder.setFindText(QStringLiteral("a"));
        w.finder.setReplaceText(QStringLiteral("b"));
        w.finder.showReplace();
        press(w.finder.replaceDialog(), all ? "ReplaceAllButton" : "ReplaceButton");
        const QString replaced = all ? QStringLiteral("b b") : QStringLiteral("b a");
        QCOMPARE(w.text(), replaced);

        // Undo may bring back neither the old text nor the state before typing. The second call
        // catches a history in which the first step alone has no visible effect.
        w.editor->undo();
        QCOMPARE(w.text(), replaced);
        w.editor->undo();
        QCOMPARE(w.text(), replaced);
    }

    void readOnlyEditorIsStillChanged_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("replace") << false;
        QTest::newRow("replace all") << true;
    }

    void readOnlyEditorIsStillChanged()
    {
        QFETCH(bool, all);
        Window w(QStringLiteral("a a"));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // Read-only holds back what the user types, not the component: the replacement goes
        // through all the same, and the flag must still be set afterwards.
        w.editor->setReadOnly(true);
        w.finder.setFindText(QStringLiteral("a"));
        w.finder.setReplaceText(QStringLiteral("b"));
        w.finder.showReplace();
        press(w.finder.replaceDialog(), all ? "ReplaceAllButton" : "ReplaceButton");
        QCOMPARE(w.text(), all ? QStringLiteral("b b") : QStringLiteral("b a"));
        QVERIFY(w.editor->isReadOnly());
    }

    // The main window drives the component through its public functions.
    void publicFunctionsActLikeTheButtons()
    {
        Window w(QStringLiteral("one two one"));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.finder.setFindText(QStringLiteral("one"));
        w.finder.setReplaceText(QStringLiteral("1"));
        w.finder.showReplace();
        QCOMPARE(field<QLineEdit>(w.finder.replaceDialog(), "FindText")->text(), QStringLiteral("one"));

        bool found = false;
        // A new component has the direction Up, and going up from caret 0 finds nothing. The hit
        // at 0 to 3 thus shows that findNext() goes down once the replace dialog has been shown.
        QCOMPARE(answeringBoxes([&] { found = w.finder.findNext(); }).size(), 0);
        QVERIFY(found);
        QCOMPARE(w.selection(), qMakePair(0, 3));

        bool replaced = false;
        QCOMPARE(answeringBoxes([&] { replaced = w.finder.replace(); }).size(), 0);
        QVERIFY(replaced);
        QCOMPARE(w.text(), QStringLiteral("1 two one"));
        // "one" shrinks to "1", so the last match moves from 8 to 6 and is selected at once.
        QCOMPARE(w.selection(), qMakePair(6, 9));

        qsizetype count = 0;
        // Without this, Replace All would start at 9, behind the match that is still selected, and
        // leave it out.
        w.select(0, 0);
        const QList<SeenBox> boxes = answeringBoxes([&] { count = w.finder.replaceAll(); });
        QCOMPARE(count, qsizetype(1));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("1 occurence(s) of 'one' were replaced"));
        QCOMPARE(w.text(), QStringLiteral("1 two 1"));

        // Without a search text nothing is searched and nothing is shown.
        w.finder.setFindText(QString());
        // found is still true from the earlier search, so the check below shows that this call
        // gave false.
        QCOMPARE(answeringBoxes([&] { found = w.finder.findNext(); }).size(), 0);
        QVERIFY(!found);
    }
};

QTEST_MAIN(FindReplaceTest)
#include "FindReplaceTest.moc"
