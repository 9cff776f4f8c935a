#include "app/AppTestSupport.h"

#include <QAction>
#include <QDialog>
#include <QtTest>

namespace {

// Sends one step of a key flow to the focused control of `dialog`: a key
// between angle brackets as QKeySequence names it ("<Tab>", "<Shift+Tab>",
// "<Space>", "<Return>"), any other text typed as it stands.
void sendStep(QDialog *dialog, const QString &step)
{
    QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    if (step.size() > 2 && step.startsWith(QLatin1Char('<')) && step.endsWith(QLatin1Char('>'))) {
        const QKeySequence sequence(step.mid(1, step.size() - 2));
        const QKeyCombination key = sequence[0];
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    } else {
        typeText(target, step);
    }
}

} // namespace

// What a member gets from the keyboard alone: a dialog opened by its menu
// item's shortcut (or the item itself where it has none), filled with Tab,
// Space, typed text and Enter, makes the tag the keys ask for.
class DialogKeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void keyFlowsMakeTheirTags_data();
    void keyFlowsMakeTheirTags();
};

void DialogKeyboardTest::keyFlowsMakeTheirTags_data()
{
    QTest::addColumn<QString>("command");          // the Insert menu item
    QTest::addColumn<QString>("page");             // the editor's text, all selected at the start
    QTest::addColumn<QList<QStringList>>("flows"); // the keys of each opening, one after another
    QTest::addColumn<QString>("result");           // the editor's text at the end

    // clang-format off
    QTest::newRow("picture: id, Tab to the original-size box, Space, Enter")
        << "insertPictureAction" << "Кот" << QList<QStringList>{{"123", "<Tab>", "<Space>", "<Return>"}}
        << "^jpgo123^Кот^";
    QTest::newRow("picture: the title, the format after the buttons")
        << "insertPictureAction" << "Кот"
        << QList<QStringList>{{"7", "<Tab>", "<Tab>", "<Tab>", "<Tab>", "Пёс", "<Tab>", "png", "<Return>"}}
        << "^png7^Пёс^";
    QTest::newRow("picture: Shift+Tab from the id reaches the format")
        << "insertPictureAction" << "Кот" << QList<QStringList>{{"9", "<Shift+Tab>", "gif", "<Return>"}}
        << "^gif9^Кот^";
    QTest::newRow("picture: Enter in the format as Tab leaves it keeps the format")
        << "insertPictureAction" << "Кот" << QList<QStringList>{{"9", "<Shift+Tab>", "<Return>"}} << "^jpg9^Кот^";
    QTest::newRow("picture: Enter takes the format completed as typed")
        << "insertPictureAction" << "Кот" << QList<QStringList>{{"9", "<Shift+Tab>", "p", "<Return>"}} << "^png9^Кот^";
    QTest::newRow("picture: the next opening starts on the id again")
        << "insertPictureAction" << "Кот"
        << QList<QStringList>{{"123", "<Tab>", "<Space>", "<Return>"}, {"5", "<Return>"}} << "^jpgo123^Кот^^jpgo5^^";
    QTest::newRow("sized picture: the disabled width is skipped")
        << "insertSizedPictureAction" << "Кот" << QList<QStringList>{{"123", "<Tab>", "<Space>", "<Return>"}}
        << "^jpgo123:64^Кот^";
    QTest::newRow("picture link: the link is the last stop")
        << "insertPictureLinkAction" << "Кот"
        << QList<QStringList>{{"123", "<Tab>", "<Space>", "<Tab>", "<Tab>", "<Tab>", "<Tab>", "<Tab>",
                               "http://site.example/", "<Return>"}}
        << "^url^http://site.example/^jpgo123^Кот^";
    QTest::newRow("picture link: Shift+Tab from the id reaches the link")
        << "insertPictureLinkAction" << "Кот"
        << QList<QStringList>{{"4", "<Shift+Tab>", "http://a.example/", "<Return>"}}
        << "^url^http://a.example/^jpg4^Кот^";
    QTest::newRow("link: Tab from the text reaches the address")
        << "insertLinkAction" << "Главная" << QList<QStringList>{{"<Tab>", "http://site.example/", "<Return>"}}
        << "^url^http://site.example/^Главная^";
    QTest::newRow("link: the radio buttons after the address")
        << "insertLinkAction" << "Главная" << QList<QStringList>{{"<Tab>", "<Tab>", "<Right>", "<Return>"}}
        << "^url^mailto:^Главная^";
    QTest::newRow("link: the next opening starts on the text again")
        << "insertLinkAction" << "Главная"
        << QList<QStringList>{{"<Tab>", "http://a.example/", "<Return>"}, {"Имя", "<Return>"}}
        << "^url^http://a.example/^Главная^^url^http://a.example/^Имя^";
    QTest::newRow("running line: the duration is the second stop")
        << "insertRunningLineAction" << "Привет" << QList<QStringList>{{"<Tab>", "50", "<Return>"}}
        << "^run:Scroll:FFFFFF:left:50:000000^Привет^";
    QTest::newRow("running line: the type and the direction after the duration")
        << "insertRunningLineAction" << "Привет"
        << QList<QStringList>{{"<Tab>", "<Tab>", "Alternate", "<Tab>", "right", "<Return>"}}
        << "^run:Alternate:FFFFFF:right:100:000000^Привет^";
    QTest::newRow("running line: Enter in the type as Tab leaves it keeps the type")
        << "insertRunningLineAction" << "Привет" << QList<QStringList>{{"<Tab>", "<Tab>", "<Return>"}}
        << "^run:Scroll:FFFFFF:left:100:000000^Привет^";
    QTest::newRow("running line: Отмена before OK")
        << "insertRunningLineAction" << "Привет"
        << QList<QStringList>{{"<Shift+Tab>", "<Shift+Tab>", "<Space>"}, {"<Shift+Tab>", "<Space>"}}
        << "^run:Scroll:FFFFFF:left:100:000000^Привет^";
    // clang-format on
}

void DialogKeyboardTest::keyFlowsMakeTheirTags()
{
    QFETCH(QString, command);
    QFETCH(QString, page);
    QFETCH(QList<QStringList>, flows);
    QFETCH(QString, result);

    TestWindow w;
    auto *action = w.window->findChild<QAction *>(command);
    QVERIFY(action);
    w.editor()->setText(page);
    w.select(0, int(page.size()));
    for (const QStringList &flow : flows) {
        const auto open = [&] {
            if (action->shortcut().isEmpty())
                action->trigger();
            else
                w.press(action->shortcut()[0]);
        };
        const ModalOutcome outcome = withModal<QDialog>(open, [&](QDialog *dialog) {
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            for (const QString &step : flow)
                sendStep(dialog, step);
        });
        QVERIFY2(outcome, "the keys did not close the dialog");
    }
    QCOMPARE(w.editor()->text(), result);
}

QTEST_MAIN(DialogKeyboardTest)
#include "DialogKeyboardTest.moc"
