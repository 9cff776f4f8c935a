#pragma once

// The main window: the editor tab with the colouring editor, the browser
// tab, the status bar, the menus and the document and settings handling.

#include <QColor>
#include <QFont>
#include <QMainWindow>

#include "app/ProgramFolders.h"
#include "app/WindowDialogs.h"
#include "app/WindowMenus.h"

#include <memory>

class QLabel;
class QListWidget;
class QTabWidget;

namespace editor {
class ColoringEditor;
class SpellChecker;
struct SpellEngineSource;
} // namespace editor
namespace platform {
class StatusPanels;
}

namespace app {

class BrowserHost;
class FindReplace;
class RecoveryJournal;
struct AbandonedRecord;

inline const QString ApplicationTitle = QStringLiteral("Larkspire Page Editor");
inline const QString UntitledFileName = QStringLiteral("Без имени.lrk");

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `settingsPath` is the settings file read at creation and written at
    // destruction; the program passes the one beside its executable. The
    // recovery records are kept beside it.
    explicit MainWindow(const QString &settingsPath = defaultSettingsPath(), QWidget *parent = nullptr);
    // Reads the settings from `settingsReadPath` and writes them to
    // `settingsPath`; an empty `settingsPath` writes none.
    MainWindow(const QString &settingsReadPath, const QString &settingsPath, QWidget *parent = nullptr);
    // As above, with the recovery records kept in `state.folder`; those left
    // in `state.earlierFolder` come back too.
    MainWindow(const QString &settingsReadPath, const QString &settingsPath, const StateFolders &state,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString defaultSettingsPath();
    QString settingsPath() const { return m_settingsPath; }

    editor::ColoringEditor *pageEditor = nullptr;
    // The status bar, and the never shown label that receives the caret position.
    platform::StatusPanels *statusPanels = nullptr;
    QLabel *caretPositionLabel = nullptr;
    // The editor's and the browser's tabs; the keyword sheet has none.
    QTabWidget *tabs = nullptr;
    QWidget *syntaxTab = nullptr;
    QWidget *editorTab = nullptr;
    QWidget *browserTab = nullptr;
    QListWidget *keywordList = nullptr;

    // The menu bar's menus and the editor's context menu, with their items.
    WindowMenus menus;

    // The spelling check, its engine loading on a worker thread.
    editor::SpellChecker *spellChecker = nullptr;
    // Replaces the spelling engine (the program uses the system's
    // dictionaries); the Settings menu's item follows its availability.
    void setSpellEngineSource(editor::SpellEngineSource source);
    // The member's word list, beside the settings file; empty without one.
    QString personalWordsPath() const;

    // The dialogs, created once after the window.
    WindowDialogs dialogs;

    // Find (with Find next) and Replace, each with its own texts and options.
    FindReplace *finder = nullptr;
    FindReplace *replacer = nullptr;

    // Fills the browser tab once its library is loaded, after the first paint.
    BrowserHost *browserHost = nullptr;

    QString currentFileName;

    // Replaces the editor's selection with a tag: caret after it, nothing
    // selected, not undoable, whatever the read-only flag or the tab in front.
    void insertTag(const QString &tag);

    // Opens the page at `path` as the Open command does once a file is
    // chosen: a page that cannot be read shows the error box and leaves the
    // editor as it was.
    void openGivenDocument(const QString &path);

    // The recovery record of this run; null when the window keeps none.
    RecoveryJournal *recoveryJournal() const { return m_journal; }
    // The program ends without the member choosing it (a logout, a
    // shutdown, a signal): the recovery record stays for the next start.
    void keepRecoveryRecord() { m_keepRecoveryRecord = true; }

    // Outer bounds of the window, frame included.
    QRect outerBounds() const;
    void setOuterBounds(const QRect &bounds);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createFileMenu();
    void createEditMenu();
    void createInsertMenu();
    void createSettingsMenu();
    void createHelpMenu();
    void createEditorPopupMenu();
    void createDialogs();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                     void (MainWindow::*handler)());
    void applyStartState();
    void loadSettings();
    void saveSettings();
    void repaintCaretPositionLabel();
    void refreshOnF4Release(int key);
    void showAbout();
    void recoverUnsavedText();
    void keepRecoveredRecordForNextStart();
    // A sentence in panel 0, its first words there and all of it in the
    // tooltip, until the member has made two edits or saves.
    void showNotice(const QString &sentence);
    void showNoticeWords();
    void clearNotice();
    // While the record is off, a mark in panel 0 says so.
    void showRecordOff(const QString &sentence);
    void showRecordResumed();

    // File menu (MainWindowFileMenu.cpp).
    void newDocument();
    void chooseAndOpenDocument();
    void openDocument(const QString &path);
    void saveDocument();
    void saveDocumentAs();
    void setDocumentName(const QString &fileName);
    void convertPage();
    void exitProgram();

    // Edit menu and the editor's context menu (MainWindowEditMenu.cpp).
    void undoEdit();
    void cutSelection();
    void copySelection();
    void pasteClipboard();
    void deleteSelection();
    void showFind();
    void findNext();
    void showReplace();
    void copyWholeText();
    void clearText();
    void selectAllText();
    void refreshEditor();

    // Insert menu (MainWindowInsertMenu.cpp).
    QString selectedText() const;
    void promptForTag(const QString &caption, const QString &prompt, std::string (*makeTag)(const std::string &));
    void insertLink();
    void insertUserLink();
    void insertSectionLink();
    void insertFileLink();
    void insertPicture();
    void insertSizedPicture();
    void insertPictureLink();
    void insertRunningLine();
    void insertLineBreak();
    void insertColor();

    // Settings menu (MainWindowSettingsMenu.cpp).
    void chooseFont();
    void toggleWordWrap();
    void toggleReadOnly();
    void toggleBrowser();
    void toggleStatusBar();
    void applyWordWrap(bool wrap);
    void applyReadOnly(bool readOnly);
    void applyBrowserTabs(bool shown);
    // Spelling (MainWindowSpelling.cpp).
    void toggleSpelling();
    void addSpellingItems(const QPoint &at);

    QString m_settingsPath;
    QString m_settingsReadPath;
    StateFolders m_stateFolders;
    RecoveryJournal *m_journal = nullptr;
    // A record just brought back, handed to the journal to remove once the
    // event loop runs; a page opened from the command line before that
    // leaves it for the next start.
    std::shared_ptr<AbandonedRecord> m_recoveredRecord;
    bool m_keepRecoveryRecord = false;
    bool m_noticeShown = false;
    QString m_noticeText;
    int m_noticeRevision = -1;
    int m_noticeEditsLeft = 0;
    QLabel *m_recordOffMark = nullptr;
    QMargins frameMarginsNow() const;
    void settleOuterBounds();
    void endSettling();

    // How long after showing a late frame report still moves the window to
    // its stored bounds.
    static constexpr int FrameSettlingMs = 3000;
    static constexpr int FrameWatchMs = 50;

    QRect m_pendingOuterBounds;
    QRect m_settlingOuterBounds;
    // Client sizes the program asked for while settling; any other size
    // comes from the window manager or the member, and stands.
    QList<QSize> m_settlingSizes;
    // The bounds the window returns to from maximised, full screen or
    // minimised: what is stored while it is in one of those states.
    QRect m_restoredOuterBounds;
    // A Wayland client cannot place its window: the position given is kept
    // as it was, neither applied nor replaced.
    bool m_placedByCompositor = false;
    QPoint m_heldTopLeft;
    QMargins m_settlingFrame;
    bool m_applyingSettledBounds = false;
    QString m_lastOpenName;
    QString m_lastSaveName;
    QColor m_lastColor = Qt::black;
};

} // namespace app
