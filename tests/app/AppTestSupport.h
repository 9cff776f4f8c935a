#pragma once

// A main window on a settings file in a temporary folder, shown and active.

#include "app/LRKEditor.h"
#include "editor/Memo.h"
#include "support/DialogTestSupport.h"

#include <QClipboard>
#include <QTemporaryDir>

#include <memory>

struct TestWindow {
    QTemporaryDir folder;
    std::unique_ptr<app::TForm1> form;

    explicit TestWindow(bool show = true)
    {
        QCoreApplication::setApplicationName(app::ApplicationTitle);
        form = std::make_unique<app::TForm1>(folder.filePath(QStringLiteral("Settings.ini")));
        if (show) {
            form->show();
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form.get()))
                qWarning("main window did not become active");
            form->Memo1->setFocus();
        }
    }

    editor::TMemo *memo() const { return form->Memo1; }

    void select(int from, int to) const
    {
        QTextCursor cursor = memo()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        memo()->setTextCursor(cursor);
    }

    // Presses a key combination in the editor, as the member does.
    void press(QKeyCombination key) const
    {
        // A closed dialog hands the focus back to the window, as a desktop does.
        form->activateWindow();
        const bool active = QTest::qWaitFor([this] {
            return QGuiApplication::focusWindow() == form->windowHandle() && QApplication::activeWindow() == form.get();
        });
        if (!active)
            qWarning("main window did not become active");
        QTest::keyClick(memo(), key.key(), key.keyboardModifiers());
    }
};

// Runs `act` on the next modal dialog of type T while `trigger` blocks in it.
template <typename T>
bool withModal(const std::function<void()> &trigger, const std::function<void(T *)> &act)
{
    WindowWaiter waiter(WindowWaiter::modalOf<T>(), [&](QWidget *widget) { act(static_cast<T *>(widget)); });
    trigger();
    return waiter.acted() && !waiter.closedByForce();
}
