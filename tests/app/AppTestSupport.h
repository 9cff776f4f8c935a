#pragma once

// A main window on a settings file in a temporary folder, shown and active.

#include "app/MainWindow.h"
#include "app/RecoveryJournal.h"
#include "editor/ColoringEditor.h"
#include "support/DialogTestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

struct TestWindow {
    QTemporaryDir folder;
    std::unique_ptr<app::MainWindow> window;

    explicit TestWindow(bool show = true)
    {
        QCoreApplication::setApplicationName(app::ApplicationTitle);
        window = std::make_unique<app::MainWindow>(folder.filePath(QStringLiteral("Settings.ini")));
        if (show) {
            window->show();
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window.get()))
                qWarning("main window did not become active");
            window->pageEditor->setFocus();
        }
    }

    editor::ColoringEditor *editor() const { return window->pageEditor; }

    // The files in the window's folder other than its recovery record.
    QStringList files() const
    {
        window->recoveryJournal()->waitForDisk();
        QStringList names = QDir(folder.path()).entryList(QDir::Files);
        names.removeIf([](const QString &name) { return name.startsWith(QStringLiteral("recovery-")); });
        return names;
    }

    void select(int from, int to) const
    {
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
    }

    // Presses a key combination in the editor, as the member does.
    void press(QKeyCombination key) const
    {
        // A closed dialog hands the focus back to the window, as a desktop does.
        window->activateWindow();
        const bool active = QTest::qWaitFor([this] {
            return QGuiApplication::focusWindow() == window->windowHandle()
                && QApplication::activeWindow() == window.get();
        });
        if (!active)
            qWarning("main window did not become active");
        QTest::keyClick(editor(), key.key(), key.keyboardModifiers());
    }
};
