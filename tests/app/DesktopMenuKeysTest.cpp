/*
 * Sends F10 and Shift+F10 as key events to a fresh TestWindow and reads the result from
 * QApplication's active pop-up. A test gives a widget the focus, sends the key, compares the
 * pop-up with the one expected, if any, and closes it, because an open pop-up would take the keys
 * sent later. Where the key goes to the editor, its text is compared too, so a key that is also
 * typed shows up. The first test guards the precondition: no action in the window claims these
 * keys or the Menu key.
 */
#include "AppTestSupport.h"

#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace {

// The pop-up open now, closed; null when none is.
QWidget *takePopup()
{
    QWidget *popup = QApplication::activePopupWidget();
    if (popup)
        popup->close();
    // Callers compare the address with the menu they expect, and with null where no pop-up may
    // open.
    return popup;
}

} // namespace

class DesktopMenuKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void noMenuItemTakesTheDesktopsMenuKeys()
    {
        TestWindow w;
        for (QAction *action : w.window->findChildren<QAction *>()) {
            // An action can hold several shortcuts, and each is compared as a whole sequence:
            // Ctrl+F10 would pass, plain F10 fails.
            for (const QKeySequence &key : action->shortcuts()) {
                QVERIFY2(key != QKeySequence(Qt::Key_F10) && key != QKeySequence(Qt::SHIFT | Qt::Key_F10)
                             && key != QKeySequence(Qt::Key_Menu),
                         qPrintable(action->objectName()));
            }
        }
    }

    void f10OpensTheFirstMenu_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("editor") << QStringLiteral("editor");
        QTest::newRow("browser tab in front") << QStringLiteral("browser");
    }

    void f10OpensTheFirstMenu()
    {
        QFETCH(QString, focus);
        TestWindow w;
        QWidget *target = w.editor();
        if (focus == QLatin1String("browser")) {
            w.window->tabs->setCurrentWidget(w.window->browserTab);
            w.window->browserTab->setFocusPolicy(Qt::StrongFocus);
            target = w.window->browserTab;
            target->setFocus();
        }
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_F10);
        // The active action is read while the menu is still open; takePopup in the next check
        // closes it.
        QCOMPARE(w.window->menuBar()->activeAction(), w.window->menus.file.menu->menuAction());
        QCOMPARE(takePopup(), w.window->menus.file.menu);
        QCOMPARE(w.editor()->text(), QString());
    }

    // Esc closes the menu F10 opened and gives the keys back at once: the
    // menu bar kept them, showing nothing, and ate the next key.
    void escapeAfterF10GivesTheKeysBack()
    {
        TestWindow w;
        QTRY_VERIFY(w.editor()->hasFocus());
        QTest::keyClick(w.editor(), Qt::Key_F10);
        QWidget *menu = QApplication::activePopupWidget();
        QCOMPARE(menu, w.window->menus.file.menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(QApplication::focusWidget(), w.editor());
        QCOMPARE(w.window->menuBar()->activeAction(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        QCOMPARE(w.editor()->text(), QStringLiteral("x"));

        // So does Esc in the next menu, reached with Right.
        QTest::keyClick(w.editor(), Qt::Key_F10);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
        QWidget *second = QApplication::activePopupWidget();
        // Without this check a Right that did nothing would pass, since second would be the first
        // menu again.
        QVERIFY(second && second != menu);
        QTest::keyClick(second, Qt::Key_Escape);
        QTRY_VERIFY(!second->isVisible());
        QCOMPARE(QApplication::focusWidget(), w.editor());
    }

    void shiftF10OpensTheEditorsPopUpAtTheCaret()
    {
        TestWindow w;
        QTest::keyClicks(w.editor(), QStringLiteral("first line"));
        QTest::keyClick(w.editor(), Qt::Key_Return);
        QTest::keyClicks(w.editor(), QStringLiteral("second"));
        QTest::keyClick(w.editor(), Qt::Key_F10, Qt::ShiftModifier);
        QWidget *popup = QApplication::activePopupWidget();
        QCOMPARE(popup, w.window->menus.editorContext.menu);
        const QRect caret = w.editor()->cursorRect();
        // cursorRect is in viewport coordinates, so the viewport maps it and not the editor with
        // its frame. The pop-up may be off by two caret heights, sideways and downward offsets
        // added: with a caret 16 pixels high, 10 across and 20 down make 30 and pass.
        const QPoint caretOnScreen = w.editor()->viewport()->mapToGlobal(caret.center());
        QVERIFY2((popup->pos() - caretOnScreen).manhattanLength() <= 2 * caret.height(),
                 qPrintable(QStringLiteral("menu at %1,%2, caret at %3,%4")
                                .arg(popup->x())
                                .arg(popup->y())
                                .arg(caretOnScreen.x())
                                .arg(caretOnScreen.y())));
        takePopup();
        QCOMPARE(w.editor()->text(), QStringLiteral("first line\nsecond"));
    }

    void shiftF10LeavesTheBrowserTabAlone()
    {
        TestWindow w;
        w.window->tabs->setCurrentWidget(w.window->browserTab);
        w.window->browserTab->setFocusPolicy(Qt::StrongFocus);
        w.window->browserTab->setFocus();
        QTRY_VERIFY(w.window->browserTab->hasFocus());
        QTest::keyClick(w.window->browserTab, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(takePopup(), nullptr);
        QCOMPARE(w.window->tabs->currentWidget(), w.window->browserTab);
    }
};

QTEST_MAIN(DesktopMenuKeysTest)
#include "DesktopMenuKeysTest.moc"
