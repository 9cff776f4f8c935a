/*
 * Checks the status panels of the caret through Qt's accessibility interface. Each round moves the
 * caret, waits for the line panel's text, then compares the names and descriptions of panels 1 and
 * 2. The names stay fixed while the descriptions follow the caret.
 */
#include "AppTestSupport.h"

#include "platform/StatusPanels.h"

#include <QAccessible>
#include <QLabel>
#include <QtTest>

// What a screen reader finds in the main window beside the editor.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void caretPanelsAreNamedAndCarryTheirNumbers();
};

void AccessibilityTest::caretPanelsAreNamedAndCarryTheirNumbers()
{
    TestWindow test;
    test.editor()->setText(QStringLiteral("first\nsecond line\nthird"));
    auto *status = test.window->findChild<platform::StatusPanels *>(QStringLiteral("statusPanels"));
    QVERIFY(status);
    const auto read = [&](int panel, QAccessible::Text what) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(status->panel(panel));
        return accessible ? accessible->text(what) : QString();
    };

    struct Place {
        int position;
        QString line;
        QString column;
    };
    // Lines count from 1 and columns from 0. The second line starts at 6, so position 9 is column
    // 3; the third starts at 18, so 22 is column 4.
    const Place places[] = {{0, "1", "0"}, {9, "2", "3"}, {22, "3", "4"}};
    for (const Place &place : places) {
        QTextCursor cursor = test.editor()->textCursor();
        cursor.setPosition(place.position);
        test.editor()->setTextCursor(cursor);
        // Only this check waits: the column must be up to date as soon as the line is.
        QTRY_COMPARE(status->panelText(1), place.line);
        QCOMPARE(read(1, QAccessible::Name), QStringLiteral("Строка"));
        QCOMPARE(read(1, QAccessible::Description), place.line);
        QCOMPARE(read(2, QAccessible::Name), QStringLiteral("Столбец"));
        QCOMPARE(read(2, QAccessible::Description), place.column);
    }
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
