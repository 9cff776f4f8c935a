#include "AppTestSupport.h"

#include "app/AccessibleWindows.h"
#include "markup/Lexer.h"
#include "platform/StatusPanels.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <QtTest>

namespace {

// The names of everything below `root` that a screen reader is told is on
// the screen. Each says so for itself, whatever its parents say.
QStringList shownNames(QAccessibleInterface *root, int depth = 0)
{
    QStringList names;
    if (!root || depth > 40)
        return names;
    if (!root->state().invisible)
        names << root->text(QAccessible::Name);
    for (int i = 0; i < root->childCount(); ++i)
        names << shownNames(root->child(i), depth + 1);
    return names;
}

// A window that only draws off the screen, as the one behind the web view:
// it has an accessible interface but never a native window.
class OffscreenWindow : public QWindow
{
public:
    QAccessibleInterface *accessibleRoot() const override
    {
        return QAccessible::queryAccessibleInterface(const_cast<OffscreenWindow *>(this));
    }
};

class OffscreenWindowInterface : public QAccessibleObject
{
public:
    using QAccessibleObject::QAccessibleObject;
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text) const override { return static_cast<QWindow *>(object())->title(); }
    QAccessible::Role role() const override { return QAccessible::Window; }
    QAccessible::State state() const override { return {}; }
};

QAccessibleInterface *offscreenWindowInterface(const QString &, QObject *object)
{
    return dynamic_cast<OffscreenWindow *>(object) ? new OffscreenWindowInterface(object) : nullptr;
}

} // namespace

// What a screen reader finds in the main window beside the editor.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void caretPanelsAreNamedAndCarryTheirNumbers();
    void onlyWhatIsOnScreenIsShown_data();
    void onlyWhatIsOnScreenIsShown();
    void menuItemsAreNamedByTheirCaption_data();
    void menuItemsAreNamedByTheirCaption();
    void windowsWithNothingOnScreenAreNotFrames();
};

void AccessibilityTest::initTestCase()
{
    // As the program does at its start.
    app::installAccessibleWindows();
    QAccessible::installFactory(offscreenWindowInterface);
}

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

void AccessibilityTest::onlyWhatIsOnScreenIsShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::newRow("editor tab") << QStringLiteral("Редактор") << true;
    QTest::newRow("browser tab") << QStringLiteral("Браузер") << true;
    QTest::newRow("hidden keyword sheet's tab") << QStringLiteral("Синтаксис") << false;
    for (std::string_view keyword : markup::KeywordVocabulary) {
        const QString word = QString::fromLatin1(keyword.data(), qsizetype(keyword.size()));
        QTest::addRow("hidden keyword item %s", qPrintable(word)) << word << false;
    }
}

void AccessibilityTest::onlyWhatIsOnScreenIsShown()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);

    TestWindow test;
    const QStringList names = shownNames(QAccessible::queryAccessibleInterface(qApp));
    QVERIFY(names.contains(test.window->windowTitle()));
    QCOMPARE(names.contains(name), shown);
}

void AccessibilityTest::menuItemsAreNamedByTheirCaption_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::newRow("new") << QStringLiteral("newAction") << QStringLiteral("Создать") << QStringLiteral("Ctrl+N");
    QTest::newRow("find") << QStringLiteral("findAction") << QStringLiteral("Найти...") << QStringLiteral("Alt+F");
    // Keys that Qt names otherwise or that another item has as well.
    QTest::newRow("line break") << QStringLiteral("insertLineBreakAction") << QStringLiteral("Обрыв строки")
                                << QStringLiteral("Ctrl+Enter");
    QTest::newRow("font") << QStringLiteral("fontAction") << QStringLiteral("Шрифт...") << QStringLiteral("Alt+F");
}

void AccessibilityTest::menuItemsAreNamedByTheirCaption()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, key);

    TestWindow test(false);
    auto *action = test.window->findChild<QAction *>(item);
    QVERIFY(action);
    QMenu *menu = nullptr;
    for (QAction *title : test.window->menuBar()->actions()) {
        if (title->menu() && title->menu()->actions().contains(action))
            menu = title->menu();
    }
    QVERIFY(menu);
    QAccessibleInterface *menuInterface = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(menuInterface);
    QAccessibleInterface *entry = nullptr;
    for (int i = 0; i < menuInterface->childCount(); ++i) {
        if (menuInterface->child(i)->object() == action)
            entry = menuInterface->child(i);
    }
    QVERIFY(entry);
    QCOMPARE(entry->text(QAccessible::Name), caption);
    QCOMPARE(entry->text(QAccessible::Accelerator), key);
}

void AccessibilityTest::windowsWithNothingOnScreenAreNotFrames()
{
    TestWindow test;
    OffscreenWindow offscreen;
    offscreen.setTitle(QStringLiteral("Offscreen"));
    QVERIFY(offscreen.accessibleRoot());
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(root);
    QStringList frames;
    for (int i = 0; i < root->childCount(); ++i)
        frames << root->child(i)->text(QAccessible::Name);
    QVERIFY2(frames.contains(test.window->windowTitle()), qPrintable(frames.join(QStringLiteral(", "))));
    QVERIFY2(!frames.contains(QStringLiteral("Offscreen")), qPrintable(frames.join(QStringLiteral(", "))));
    // The main window itself is its application's child.
    QAccessibleInterface *main = QAccessible::queryAccessibleInterface(test.window.get());
    QVERIFY(root->indexOfChild(main) >= 0);
    QCOMPARE(root->child(root->indexOfChild(main))->object(), test.window.get());
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
