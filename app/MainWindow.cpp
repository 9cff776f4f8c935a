// The main window: its controls, menus and dialogs, the settings it reads at
// start and writes at exit, and its outer bounds. The menus' commands are in
// MainWindowFileMenu.cpp, MainWindowEditMenu.cpp, MainWindowInsertMenu.cpp
// and MainWindowSettingsMenu.cpp.

#include "app/MainWindow.h"

#include "app/BrowserHost.h"
#include "app/DesktopMenuKeys.h"
#include "app/FileDrop.h"
#include "app/FindReplace.h"
#include "app/ProgramFolders.h"
#include "app/RecoveryJournal.h"
#include "app/SettingsValues.h"
#include "app/WindowPlacement.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ConversionDialog.h"
#include "dialogs/LinkDialog.h"
#include "dialogs/PictureDialog.h"
#include "dialogs/PictureLinkDialog.h"
#include "dialogs/RunningLineDialog.h"
#include "dialogs/SizedPictureDialog.h"
#include "editor/ColoringEditor.h"
#include "editor/HunspellEngine.h"
#include "markup/Lexer.h"
#include "platform/Cp1251Text.h"
#include "platform/ErrorBox.h"
#include "platform/IniProfile.h"
#include "platform/SharedMenuKeys.h"
#include "platform/StatusPanels.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace app {

namespace {

// Design fonts. The names are kept as the settings file stores them; where a
// family is missing, Qt falls back to the families after it.
QFont windowFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The requested family stays first in the list even when it is not installed, so font.family()
// still returns the name that saveSettings() writes. A size of zero or less leaves the size unset,
// for a caller that sets pixels instead.
QFont monospaceFont(const QString &family, int pointSize)
{
    QFont font(family);
    font.setFamilies({family, QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

QFont editorDesignFont()
{
    return monospaceFont(QStringLiteral("Lucida Console"), 10);
}

// The layout makes the child a child of the sheet, but the sheet itself has no parent. The caller
// must hand it to an owner, as the tab widget is for the editor, or delete it.
QWidget *fillingSheet(QWidget *child)
{
    auto *sheet = new QWidget;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return sheet;
}

// Compares with all keys the platform binds to these commands, not just the main one, so
// alternative keys for Copy or Paste count too. Other menu keys, such as Ctrl+D, do not.
bool isTextEditingKey(const QKeySequence &key)
{
    for (QKeySequence::StandardKey standard : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                               QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll}) {
        if (QKeySequence::keyBindings(standard).contains(key))
            return true;
    }
    return false;
}

std::filesystem::path toPath(const QString &path)
{
    return std::filesystem::path(path.toStdString());
}

} // namespace

// Reads and writes the same settings file.
MainWindow::MainWindow(const QString &settingsPath, QWidget *parent)
    : MainWindow(settingsPath, settingsPath, parent)
{
}

// Takes the settings file's folder as the first state folder. An empty path gives an empty folder,
// rather than the current directory that absolutePath() would return.
MainWindow::MainWindow(const QString &settingsReadPath, const QString &settingsPath, QWidget *parent)
    : MainWindow(settingsReadPath, settingsPath,
                 StateFolders{settingsPath.isEmpty() ? QString() : QFileInfo(settingsPath).absolutePath(), {}}, parent)
{
}

// The order of the steps matters: the popup menu, the desktop keys and the file drops need the
// editor from createControls(), and applyStartState() sets the menus' check marks and gathers
// their shortcuts. Recovery comes last, when the window and its dialogs are complete.
MainWindow::MainWindow(const QString &settingsReadPath, const QString &settingsPath, const StateFolders &state,
                       QWidget *parent)
    : QMainWindow(parent)
    , m_settingsPath(settingsPath)
    , m_settingsReadPath(settingsReadPath)
    , m_stateFolders(state)
{
    setObjectName(QStringLiteral("mainWindow"));
    setFont(windowFont());
    createControls();
    createMenus();
    createEditorPopupMenu();
    addDesktopMenuKeys(this, editorTab, pageEditor);
    acceptFileDrops(this, pageEditor->viewport(), [this](const QString &path) { openGivenDocument(path); });
    // Must be known before the first setOuterBounds(), which reads it. A Wayland client can
    // neither set nor learn its window's position, so the position is merely remembered there.
    m_placedByCompositor = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    setOuterBounds(QRect(338, 371, 825, 542));
    applyStartState();
    createDialogs();
    recoverUnsavedText();
}

// The settings are saved first, while the editor and the menu items they are read from still
// exist. The keyword sheet has no parent, so it is deleted by hand, and the list goes with it.
MainWindow::~MainWindow()
{
    saveSettings();
    if (!m_keepRecoveryRecord)
        m_journal->discard();
    delete syntaxTab;
}

// The dialogs have no parent widget and belong to their unique_ptrs. Those that produce a tag all
// report it through insertTag, so the window has a single place where tags enter the text.
void MainWindow::createDialogs()
{
    dialogs.link = std::make_unique<LinkDialog>();
    dialogs.picture = std::make_unique<PictureDialog>();
    dialogs.sizedPicture = std::make_unique<SizedPictureDialog>();
    dialogs.pictureLink = std::make_unique<PictureLinkDialog>();
    dialogs.runningLine = std::make_unique<RunningLineDialog>();
    dialogs.about = std::make_unique<AboutDialog>();
    dialogs.conversion = std::make_unique<ConversionDialog>();
    connect(dialogs.link.get(), &LinkDialog::insertTag, this, &MainWindow::insertTag);
    connect(dialogs.picture.get(), &PictureDialog::insertTag, this, &MainWindow::insertTag);
    connect(dialogs.sizedPicture.get(), &SizedPictureDialog::insertTag, this, &MainWindow::insertTag);
    connect(dialogs.pictureLink.get(), &PictureLinkDialog::insertTag, this, &MainWindow::insertTag);
    connect(dialogs.runningLine.get(), &RunningLineDialog::insertTag, this, &MainWindow::insertTag);
}

QString MainWindow::defaultSettingsPath()
{
    return DefaultSettingsFiles().writePath;
}

// Creates the widgets and connects them, but reads no settings. The two search components get
// their editor later, in applyStartState().
void MainWindow::createControls()
{
    // The caret's line and column widen when their number needs it: a long
    // page has line numbers of six digits, and an estimated line is marked
    // with "~". The bar keeps room for the largest of either.
    const QString largestNumber = QString::number(std::numeric_limits<int>::max());
    statusPanels = new platform::StatusPanels({{450, Qt::AlignLeft},
                                               {30, Qt::AlignHCenter, true, QLatin1Char('~') + largestNumber},
                                               {30, Qt::AlignHCenter, true, largestNumber},
                                               {50, Qt::AlignRight}},
                                              this);
    statusPanels->setObjectName(QStringLiteral("statusPanels"));
    statusPanels->setFixedHeight(19);
    // Panels count from 0, so 1 and 2 are the two centred ones that were given room for the
    // largest number above.
    statusPanels->setPanelAccessibleName(1, QStringLiteral("Строка"));
    statusPanels->setPanelAccessibleName(2, QStringLiteral("Столбец"));
    setStatusBar(statusPanels);

    // Receives the caret position; never shown.
    caretPositionLabel = new QLabel(QStringLiteral("(0,0)"), statusPanels);
    caretPositionLabel->setObjectName(QStringLiteral("caretPositionLabel"));
    caretPositionLabel->setGeometry(456, 2, 23, 16);
    caretPositionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caretPositionLabel->setAttribute(Qt::WA_TranslucentBackground);
    QFont labelFont(QStringLiteral("Segoe UI"));
    labelFont.setPixelSize(12);
    caretPositionLabel->setFont(labelFont);
    caretPositionLabel->hide();

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setTabPosition(QTabWidget::South);
    tabs->setDocumentMode(true);

    keywordList = new QListWidget;
    keywordList->setObjectName(QStringLiteral("keywordList"));
    QFont listFont = monospaceFont(QStringLiteral("Lucida Console"), 0);
    // The size was left out above by passing 0, because this list is sized in pixels.
    listFont.setPixelSize(13);
    keywordList->setFont(listFont);
    // A string_view need not end in a null character, so the length is passed along.
    for (std::string_view keyword : markup::KeywordVocabulary)
        keywordList->addItem(QString::fromLatin1(keyword.data(), qsizetype(keyword.size())));
    keywordList->hide();
    // The keyword sheet is never shown, so it has no tab: the tab row would
    // offer a hidden tab to screen readers as showing, and the list's items
    // with it. A window of its own that is never made, it is out of the
    // accessible tree.
    syntaxTab = fillingSheet(keywordList);
    syntaxTab->setObjectName(QStringLiteral("syntaxTab"));
    syntaxTab->setWindowTitle(QStringLiteral("Синтаксис"));

    pageEditor = new editor::ColoringEditor;
    pageEditor->setObjectName(QStringLiteral("pageEditor"));
    pageEditor->setEditorFont(editorDesignFont());
    applyWordWrap(true);
    connect(pageEditor, &QPlainTextEdit::textChanged, this, &MainWindow::repaintCaretPositionLabel);
    connect(pageEditor, &editor::ColoringEditor::keyReleased, this, [this](int key) { refreshOnF4Release(key); });
    editorTab = fillingSheet(pageEditor);
    editorTab->setObjectName(QStringLiteral("editorTab"));

    browserTab = new QWidget;
    browserTab->setObjectName(QStringLiteral("browserTab"));
    // The browser's tool bar is clipped in a narrow window rather than
    // holding the window wider than its stored bounds.
    browserTab->setMinimumSize(1, 1);

    tabs->addTab(editorTab, QStringLiteral("Редактор"));
    tabs->addTab(browserTab, QStringLiteral("Браузер"));
    setCentralWidget(tabs);

    browserHost = new BrowserHost(browserTab, this);
    browserHost->setObjectName(QStringLiteral("browserHost"));

    // Two separate components: each keeps its own search text, options and dialogs, so a search in
    // one does not change what the other shows.
    finder = new FindReplace(this);
    finder->setObjectName(QStringLiteral("finder"));
    replacer = new FindReplace(this);
    replacer->setObjectName(QStringLiteral("replacer"));
}

// Adds a command to a menu, which then owns the action. The handler runs inside
// platform::runCommand instead of being connected directly, so whatever surrounds a command
// applies to all items made here. An empty shortcut gives an item without a key.
QAction *MainWindow::addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                             void (MainWindow::*handler)())
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this,
            [this, handler] { platform::runCommand([this, handler] { (this->*handler)(); }, this); });
    return action;
}

// The order of the calls is the order on the menu bar and so decides who gets a shared key. Edit
// is created before Settings; swapping them would give Alt+F to the font command instead of Find.
void MainWindow::createMenus()
{
    createFileMenu();
    createEditMenu();
    createInsertMenu();
    createSettingsMenu();
    createHelpMenu();
    new platform::FirstItemTakesSharedKeys(menuBar());
}

void MainWindow::createFileMenu()
{
    // The actions are kept in `menus`, where other methods reach them, for example to read a check
    // mark when saving.
    FileMenu &file = menus.file;
    file.menu = menuBar()->addMenu(QStringLiteral("Файл"));
    file.menu->setObjectName(QStringLiteral("fileMenu"));
    file.newDocument = addItem(file.menu, "newAction", QStringLiteral("Создать"), QKeySequence(Qt::CTRL | Qt::Key_N),
                               &MainWindow::newDocument);
    file.open = addItem(file.menu, "openAction", QStringLiteral("Открыть"), QKeySequence(Qt::CTRL | Qt::Key_O),
                        &MainWindow::chooseAndOpenDocument);
    file.save = addItem(file.menu, "saveAction", QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S),
                        &MainWindow::saveDocument);
    file.saveAs = addItem(file.menu, "saveAsAction", QStringLiteral("Сохранить как..."), {},
                          &MainWindow::saveDocumentAs);
    file.menu->addSeparator();
    file.convert = addItem(file.menu, "convertAction", QStringLiteral("Преобразовать..."), QKeySequence(Qt::Key_F2),
                           &MainWindow::convertPage);
    file.menu->addSeparator();
    file.exit = addItem(file.menu, "exitAction", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_F4),
                        &MainWindow::exitProgram);
}

void MainWindow::createEditMenu()
{
    EditMenu &edit = menus.edit;
    edit.menu = menuBar()->addMenu(QStringLiteral("Правка"));
    edit.menu->setObjectName(QStringLiteral("editMenu"));
    edit.undo = addItem(edit.menu, "undoAction", QStringLiteral("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                        &MainWindow::undoEdit);
    edit.menu->addSeparator();
    edit.cut = addItem(edit.menu, "cutAction", QStringLiteral("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X),
                       &MainWindow::cutSelection);
    edit.copy = addItem(edit.menu, "copyAction", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C),
                        &MainWindow::copySelection);
    edit.paste = addItem(edit.menu, "pasteAction", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V),
                         &MainWindow::pasteClipboard);
    edit.deleteSelection = addItem(edit.menu, "deleteAction", QStringLiteral("Удалить"),
                                   QKeySequence(Qt::CTRL | Qt::Key_D), &MainWindow::deleteSelection);
    edit.menu->addSeparator();
    // Ctrl+F is the key of the file link in createInsertMenu(). Given to Find as well it would be
    // a shared key, and Find, coming first, would take it from the link.
    edit.find = addItem(edit.menu, "findAction", QStringLiteral("Найти..."), QKeySequence(Qt::ALT | Qt::Key_F),
                        &MainWindow::showFind);
    edit.findNext = addItem(edit.menu, "findNextAction", QStringLiteral("Найти далее"), QKeySequence(Qt::Key_F3),
                            &MainWindow::findNext);
    edit.replace = addItem(edit.menu, "replaceAction", QStringLiteral("Заменить..."), QKeySequence(Qt::ALT | Qt::Key_R),
                           &MainWindow::showReplace);
    edit.menu->addSeparator();
    edit.copyWholeText = addItem(edit.menu, "copyWholeTextAction", QStringLiteral("Копировать весь текст в буфер"), {},
                                 &MainWindow::copyWholeText);
    edit.clear = addItem(edit.menu, "clearAction", QStringLiteral("Очистить"), {}, &MainWindow::clearText);
    edit.selectAll = addItem(edit.menu, "selectAllAction", QStringLiteral("Выделить все"),
                             QKeySequence(Qt::CTRL | Qt::Key_A), &MainWindow::selectAllText);
    edit.menu->addSeparator();
    edit.refresh = addItem(edit.menu, "refreshAction", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F4),
                           &MainWindow::refreshEditor);
}

void MainWindow::createInsertMenu()
{
    InsertMenu &insert = menus.insert;
    insert.menu = menuBar()->addMenu(QStringLiteral("Вставка"));
    insert.menu->setObjectName(QStringLiteral("insertMenu"));
    insert.link = addItem(insert.menu, "insertLinkAction", QStringLiteral("Ссылка..."),
                          QKeySequence(Qt::CTRL | Qt::Key_L), &MainWindow::insertLink);
    insert.userLink = addItem(insert.menu, "insertUserLinkAction", QStringLiteral("Ссылка на пользователя..."),
                              QKeySequence(Qt::CTRL | Qt::Key_U), &MainWindow::insertUserLink);
    insert.sectionLink = addItem(insert.menu, "insertSectionLinkAction", QStringLiteral("Ссылка на рубрику..."),
                                 QKeySequence(Qt::CTRL | Qt::Key_R), &MainWindow::insertSectionLink);
    insert.fileLink = addItem(insert.menu, "insertFileLinkAction", QStringLiteral("Ссылка на файл..."),
                              QKeySequence(Qt::CTRL | Qt::Key_F), &MainWindow::insertFileLink);
    insert.menu->addSeparator();
    insert.picture = addItem(insert.menu, "insertPictureAction", QStringLiteral("Рисунок..."),
                             QKeySequence(Qt::CTRL | Qt::Key_I), &MainWindow::insertPicture);
    insert.sizedPicture = addItem(insert.menu, "insertSizedPictureAction", QStringLiteral("Рисунок с размерами..."),
                                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), &MainWindow::insertSizedPicture);
    insert.pictureLink = addItem(insert.menu, "insertPictureLinkAction", QStringLiteral("Рисунок-ссылка..."),
                                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), &MainWindow::insertPictureLink);
    insert.menu->addSeparator();
    insert.runningLine = addItem(insert.menu, "insertRunningLineAction", QStringLiteral("Бегущая строка..."), {},
                                 &MainWindow::insertRunningLine);
    // Both Enter keys break the line. The menu shows the first key, named as
    // the member reads it on the keyboard ("Enter", not Qt's "Return").
    insert.lineBreak = addItem(insert.menu, "insertLineBreakAction", QStringLiteral("Обрыв строки"), {},
                               &MainWindow::insertLineBreak);
    insert.lineBreak->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_Return)});
    insert.color = addItem(insert.menu, "insertColorAction", QStringLiteral("Цвет..."), {}, &MainWindow::insertColor);
}

void MainWindow::createSettingsMenu()
{
    SettingsMenu &settings = menus.settings;
    settings.menu = menuBar()->addMenu(QStringLiteral("Установки"));
    settings.menu->setObjectName(QStringLiteral("settingsMenu"));
    // Alt+F is Find's as well; Find, the first item in menu order with it,
    // always takes the key (FirstItemTakesSharedKeys in createMenus()).
    settings.font = addItem(settings.menu, "fontAction", QStringLiteral("Шрифт..."), QKeySequence(Qt::ALT | Qt::Key_F),
                            &MainWindow::chooseFont);
    settings.wordWrap = addItem(settings.menu, "wordWrapAction", QStringLiteral("Перенос по словам"), {},
                                &MainWindow::toggleWordWrap);
    settings.readOnly = addItem(settings.menu, "readOnlyAction", QStringLiteral("Только чтение"), {},
                                &MainWindow::toggleReadOnly);
    settings.menu->addSeparator();
    settings.browser = addItem(settings.menu, "browserAction", QStringLiteral("Браузер"), {},
                               &MainWindow::toggleBrowser);
    settings.statusBar = addItem(settings.menu, "statusBarAction", QStringLiteral("Строка состояния"), {},
                                 &MainWindow::toggleStatusBar);
    settings.spelling = addItem(settings.menu, "spellingAction", QStringLiteral("Проверка орфографии"), {},
                                &MainWindow::toggleSpelling);
    // Qt menus do not show their items' tool tips unless told to.
    settings.menu->setToolTipsVisible(true);

    // Has to come before the check marks below: an action that is not checkable ignores
    // setChecked().
    for (QAction *item :
         {settings.wordWrap, settings.readOnly, settings.browser, settings.statusBar, settings.spelling})
        item->setCheckable(true);
    // Starting marks, replaced by loadSettings(). Read-only stays unmarked. setChecked() does not
    // send triggered, so no command runs here.
    settings.spelling->setChecked(true);
    settings.wordWrap->setChecked(true);
    settings.browser->setChecked(true);
    settings.statusBar->setChecked(true);
}

void MainWindow::createHelpMenu()
{
    HelpMenu &help = menus.help;
    help.menu = menuBar()->addMenu(QStringLiteral("Помощь"));
    help.menu->setObjectName(QStringLiteral("helpMenu"));
    help.about = addItem(help.menu, "aboutAction", QStringLiteral("О программе"), QKeySequence(Qt::Key_F1),
                         &MainWindow::showAbout);
}

// The items are actions of their own that call the same handlers as the menu bar. They carry no
// shortcuts, so they do not compete with the menu bar's items for a key.
void MainWindow::createEditorPopupMenu()
{
    EditorContextMenu &context = menus.editorContext;
    context.menu = new QMenu(this);
    context.menu->setObjectName(QStringLiteral("editorContextMenu"));
    context.cut = addItem(context.menu, "contextCutAction", QStringLiteral("Вырезать"), {}, &MainWindow::cutSelection);
    context.copy = addItem(context.menu, "contextCopyAction", QStringLiteral("Копировать"), {},
                           &MainWindow::copySelection);
    context.paste = addItem(context.menu, "contextPasteAction", QStringLiteral("Вставить"), {},
                            &MainWindow::pasteClipboard);
    context.menu->addSeparator();
    context.find = addItem(context.menu, "contextFindAction", QStringLiteral("Найти..."), {}, &MainWindow::showFind);
    context.menu->addSeparator();
    context.refresh = addItem(context.menu, "contextRefreshAction", QStringLiteral("Обновить"), {},
                              &MainWindow::refreshEditor);
    UseSelectionMenu &useSelection = context.useSelection;
    useSelection.menu = context.menu->addMenu(QStringLiteral("Использовать"));
    useSelection.menu->setObjectName(QStringLiteral("useSelectionMenu"));
    useSelection.asLink = addItem(useSelection.menu, "useAsLinkAction", QStringLiteral("Как ссылку"), {},
                                  &MainWindow::insertLink);
    useSelection.asRunningLine = addItem(useSelection.menu, "useAsRunningLineAction",
                                         QStringLiteral("Как текст бегущей строки"), {},
                                         &MainWindow::insertRunningLine);
    context.menu->addSeparator();
    context.undo = addItem(context.menu, "contextUndoAction", QStringLiteral("Отменить"), {}, &MainWindow::undoEdit);

    // Replaces the editor's built-in context menu with a signal, which the handler below answers
    // with this menu.
    pageEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pageEditor, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The editor gets the focus first, then the spelling items for the clicked spot are added,
        // and last the menu opens. popup() returns at once, so anything the menu should hold must
        // be in it by then.
        pageEditor->setFocus();
        addSpellingItems(at);
        menus.editorContext.menu->popup(pageEditor->mapToGlobal(at));
    });
}

// Brings the finished controls to their first state. The position label is attached before the
// caret position is updated, and the spelling source is set before loadSettings(), which calls
// toggleSpelling(). The shortcuts are gathered from all actions below the window, so the menus
// must exist by now.
void MainWindow::applyStartState()
{
    setDocumentName(UntitledFileName);
    finder->setEditor(pageEditor);
    replacer->setEditor(pageEditor);
    tabs->setCurrentWidget(editorTab);
    pageEditor->setFocus();
    pageEditor->attachPositionLabel(caretPositionLabel, statusPanels);
    pageEditor->updateCaretPosition();
    browserHost->openStartPage();
    setSpellEngineSource(editor::hunspellSource());
    loadSettings();

    QList<QKeySequence> shortcuts;
    for (QAction *action : findChildren<QAction *>())
        shortcuts.append(action->shortcuts());
    pageEditor->setMenuShortcuts(shortcuts);
    // In the browser's address box the keys that edit its own text stay
    // with it: run as menu commands they would cut, paste or undo in the
    // hidden editor instead.
    QList<QKeySequence> browserShortcuts;
    for (const QKeySequence &key : shortcuts) {
        // Ctrl+C, for example, is left out and stays with the address box, while Ctrl+S is passed
        // on and still saves the page.
        if (!isTextEditingKey(key))
            browserShortcuts.append(key);
    }
    browserHost->setMenuShortcuts(browserShortcuts);
}

// Reads from m_settingsReadPath, which may be another file than the one saveSettings() writes.
// Each value is applied as soon as it is read, through the methods that set up the window, the
// tabs and the editor.
void MainWindow::loadSettings()
{
    const std::filesystem::path path = toPath(m_settingsReadPath);
    // Passes the setting's default along as text, for a key the file does not have.
    const auto read = [&](SettingIndex index) {
        const SettingKey &key = SettingKeys[index];
        return platform::GetPrivateProfileString(key.section, key.key, EncodedSettingDefault(key), path);
    };
    const auto integer = [&](SettingIndex index) {
        return DecodeSettingInteger(read(index), SettingKeys[index].defaultNumber);
    };
    const auto flag = [&](SettingIndex index) {
        return DecodeSettingFlag(read(index), SettingKeys[index].defaultNumber != 0);
    };

    // One number changes at a time and the others keep their value: from 338, 371, 825, 542 a
    // stored left of 100 and width of 900 give 100, 371, 825, 542 and then 100, 371, 900, 542. The
    // window is still hidden, so this just updates the pending bounds. The local rectangle keeps
    // the numbers as read; the limit to the screen size is applied inside setOuterBounds().
    QRect bounds = outerBounds();
    bounds.moveLeft(integer(LeftSetting));
    setOuterBounds(bounds);
    bounds.setWidth(integer(WidthSetting));
    setOuterBounds(bounds);
    bounds.moveTop(integer(TopSetting));
    setOuterBounds(bounds);
    bounds.setHeight(integer(HeightSetting));
    setOuterBounds(bounds);
    // Bounds from a larger or a missing screen would leave the title bar
    // off the screens: the window is placed on one.
    if (!m_placedByCompositor)
        setOuterBounds(placeOnScreens(outerBounds(), freeScreenAreas()));

    // setChecked() does not run the item's command, so each mark is followed by a call that makes
    // the window agree with it. Without that call the menu and the window could differ after the
    // start.
    menus.settings.readOnly->setChecked(flag(ReadOnlySetting));
    applyReadOnly(menus.settings.readOnly->isChecked());
    menus.settings.statusBar->setChecked(flag(StatusBarSetting));
    statusPanels->setVisible(menus.settings.statusBar->isChecked());
    menus.settings.wordWrap->setChecked(flag(WordWrapSetting));
    applyWordWrap(menus.settings.wordWrap->isChecked());
    menus.settings.browser->setChecked(flag(BrowserSetting));
    applyBrowserTabs(menus.settings.browser->isChecked());
    menus.settings.spelling->setChecked(flag(SpellingSetting));
    toggleSpelling();

    // The editor's present font supplies what the file does not: its family is the fallback name,
    // and its size stays when the stored size is zero or less. Family names are handled in code
    // page 1251, as saveSettings() encodes them.
    QFont font = pageEditor->editorFont();
    const std::string family = DecodeSettingFontName(read(FontSetting), platform::toCp1251(font.family()));
    font = monospaceFont(platform::fromCp1251(family), font.pointSize());
    const int size = integer(SizeSetting);
    if (size > 0)
        font.setPointSize(size);
    pageEditor->setEditorFont(font);
}

// Called from the destructor, so a failed write is reported but does not stop the program from
// ending.
void MainWindow::saveSettings()
{
    // No folder to keep them in (no home folder): the program said so at start.
    if (m_settingsPath.isEmpty())
        return;
    const std::filesystem::path path = toPath(m_settingsPath);
    // The user's configuration folder may not exist yet at the first exit.
    QDir().mkpath(QFileInfo(m_settingsPath).absolutePath());
    // Not simply the frame on the screen: for a maximised window these are the bounds it had
    // before, so the next start gets the normal size back.
    const QRect bounds = outerBounds();
    const QFont font = pageEditor->editorFont();
    // The values carry no names, so their order has to stay the one WriteSettingsFile() expects:
    // left, width, top and height first, spelling last.
    const SettingValues values = {
        EncodeSettingInteger(bounds.left()),
        EncodeSettingInteger(bounds.width()),
        EncodeSettingInteger(bounds.top()),
        EncodeSettingInteger(bounds.height()),
        EncodeSettingFlag(menus.settings.readOnly->isChecked()),
        EncodeSettingFlag(menus.settings.statusBar->isChecked()),
        EncodeSettingFlag(menus.settings.wordWrap->isChecked()),
        EncodeSettingFlag(menus.settings.browser->isChecked()),
        platform::toCp1251(font.family()),
        EncodeSettingInteger(font.pointSize()),
        EncodeSettingFlag(menus.settings.spelling->isChecked()),
    };
    if (!WriteSettingsFile(values, path))
        platform::showErrorBox(QStringLiteral("Unable to write to %1").arg(m_settingsPath));
}

// The settings are not saved here but in the destructor.
void MainWindow::closeEvent(QCloseEvent *event)
{
    // No question about unsaved text: closing always ends the program.
    event->accept();
}

void MainWindow::repaintCaretPositionLabel()
{
    caretPositionLabel->update();
}

// Acts when the key is let go, apart from the F4 shortcut of the Edit menu, which acts when it is
// pressed.
void MainWindow::refreshOnF4Release(int key)
{
    if (key == Qt::Key_F4)
        pageEditor->invalidate();
}

void MainWindow::showAbout()
{
    dialogs.about->exec();
}

// Returns the bounds to store, from the first source that applies: those waiting for the first
// show, those being settled after it, those from before the window was maximised, made full screen
// or minimised, and otherwise the real frame. The saved bounds of the normal state are used only
// while the window is out of that state, so an old value does no harm later.
QRect MainWindow::outerBounds() const
{
    QRect bounds = frameGeometry();
    if (m_pendingOuterBounds.isValid())
        bounds = m_pendingOuterBounds;
    else if (m_settlingOuterBounds.isValid())
        bounds = m_settlingOuterBounds;
    else if ((windowState() & ~Qt::WindowActive) != Qt::WindowNoState && m_restoredOuterBounds.isValid())
        bounds = m_restoredOuterBounds;
    // The compositor does not tell the position, so the corner last asked for is returned. That
    // way a stored position survives a run under Wayland.
    if (m_placedByCompositor)
        bounds.moveTopLeft(m_heldTopLeft);
    return bounds;
}

// Takes bounds that include the window frame. A hidden window has no known frame yet, so the
// bounds are kept for showEvent(); a visible one is moved and resized so that frame and contents
// together fill them.
void MainWindow::setOuterBounds(const QRect &requested)
{
    // No window is larger than every screen: a huge stored size would
    // otherwise take gigabytes of window surface at every start.
    QSize largest(1, 1);
    // Width and height grow separately: free areas of 1920 by 1040 and 1080 by 1880 allow a window
    // of up to 1920 by 1880.
    for (const QScreen *screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->availableGeometry().size());
    const QRect bounds(requested.topLeft(), requested.size().boundedTo(largest));
    if (m_placedByCompositor)
        m_heldTopLeft = bounds.topLeft();

    if (!isVisible()) {
        // The resize below is provisional and counts no frame. showEvent() works out the real size
        // from the bounds kept here.
        m_pendingOuterBounds = bounds;
        resize(bounds.size().expandedTo(QSize(1, 1)));
        if (!m_placedByCompositor)
            move(bounds.topLeft());
        return;
    }
    // Bounds set while the frame is still settling become its new target.
    if (m_settlingOuterBounds.isValid() && !m_applyingSettledBounds)
        m_settlingOuterBounds = bounds;
    const QMargins frame = frameMarginsNow();
    // resize() sets the size without the frame, so the margins are taken off: 825 by 542 with
    // margins of 4 left, right and below and 30 above leaves 817 by 508. The result is kept at 1
    // by 1 or more for bounds smaller than the frame.
    const QSize client = bounds.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    if (m_settlingOuterBounds.isValid()) {
        // Notes the frame this size was worked out with, so that settleOuterBounds() acts again
        // only when the frame differs.
        m_settlingFrame = frame;
        // Notes the size the window will really get, after its minimum and maximum are applied, so
        // that resizeEvent() knows it as the program's own. This comes before resize(), which can
        // deliver the event before it returns.
        m_settlingSizes.append(client.expandedTo(minimumSize()).boundedTo(maximumSize()));
    }
    // move() places the corner of the frame, not of the contents, so the outer position is passed
    // unchanged.
    if (!m_placedByCompositor)
        move(bounds.topLeft());
    resize(client);
}

// Compares the rectangle with the frame to the one without it: an outer left of 338 and an inner
// left of 342 give a margin of 4. All four are 0 as long as no frame has been reported.
QMargins MainWindow::frameMarginsNow() const
{
    const QRect outer = frameGeometry();
    const QRect client = geometry();
    return QMargins(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                    outer.bottom() - client.bottom());
}

// Bounds are pending only when they were set while the window was hidden, so later shows without
// new bounds return early and leave the window where the member put it.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_pendingOuterBounds.isValid())
        return;
    const QRect bounds = m_pendingOuterBounds;
    // Cleared before the bounds are applied, since outerBounds() prefers pending bounds and a
    // later show would apply them once more.
    m_pendingOuterBounds = QRect();
    // The window manager reports the frame only after the window is mapped
    // (on X11); until then the bounds are applied again whenever the frame
    // turns out other than assumed, so that the frame ends up exactly at the
    // stored bounds and a restart writes back the numbers it read. Once the
    // window manager or the member maximises or sizes the window, their word
    // stands and the bounds are not applied again.
    m_settlingOuterBounds = bounds;
    m_settlingSizes.clear();
    // The settling target is set before this call: with it valid, setOuterBounds() notes the frame
    // and the size it used, which the later checks compare with.
    setOuterBounds(bounds);
    // Client-side decorations (Wayland) arrive with no move or resize of
    // the window to tell of them: the frame is looked at while settling.
    auto *watch = new QTimer(this);
    // The timer outlives the settling by one tick at most: the first tick that finds no target
    // deletes it.
    connect(watch, &QTimer::timeout, this, [this, watch] {
        if (m_settlingOuterBounds.isValid())
            settleOuterBounds();
        else
            watch->deleteLater();
    });
    watch->start(FrameWatchMs);
    settleOuterBounds();
    // Settling ends after this time even if the frame never changed, so a much later change of the
    // frame does not move the window.
    QTimer::singleShot(FrameSettlingMs, this, [this] { endSettling(); });
}

// An invalid rectangle means that nothing is settling. From here on outerBounds() reports the real
// frame of a normal window.
void MainWindow::endSettling()
{
    m_settlingOuterBounds = QRect();
    m_settlingSizes.clear();
}

// Applies the target again when the frame differs from the one last reckoned with. If the first
// size assumed no frame and one of 30 above then appears, the contents shrink by 30 and the outer
// height is right again. An unchanged frame ends the method early, which lets the events and the
// timer call it freely.
void MainWindow::settleOuterBounds()
{
    if (!m_settlingOuterBounds.isValid() || m_applyingSettledBounds)
        return;
    const QMargins frame = frameMarginsNow();
    if (frame == m_settlingFrame)
        return;
    m_settlingFrame = frame;
    // Moving and resizing send events that lead back here; the flag stops that loop. It also tells
    // setOuterBounds() that this is the old target being applied, not a new one.
    m_applyingSettledBounds = true;
    setOuterBounds(m_settlingOuterBounds);
    m_applyingSettledBounds = false;
}

// A newly reported frame can shift the contents, so a move is a moment to compare the frame again.
void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    settleOuterBounds();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A size that setOuterBounds() did not note comes from the window manager or the member.
    // Settling has to end before the call below, or the window would be pulled back to its stored
    // bounds.
    if (m_settlingOuterBounds.isValid() && !m_settlingSizes.contains(event->size()))
        endSettling();
    settleOuterBounds();
}

// Remembers the normal bounds when the window is maximised, made full screen or minimised, for
// outerBounds() to return in the meantime.
void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The active flag is left out on purpose of the test: it is part of the window state too, but
    // gaining or losing the focus is no change of size.
    const Qt::WindowStates leftNormal = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
    if (!(windowState() & leftNormal))
        return;
    // Leaving the normal state: the bounds it had (or was settling to) are
    // those it returns to, and those stored meanwhile. The state arrives
    // before the new size, so the frame is still the normal one here.
    if (!(static_cast<QWindowStateChangeEvent *>(event)->oldState() & leftNormal)) {
        // Taken only when the old state was normal. Going from minimised to maximised keeps the
        // earlier bounds, as the frame then is not the normal one. Pending and settling bounds
        // come first because the frame may not have reached them yet.
        m_restoredOuterBounds = m_pendingOuterBounds.isValid()  ? m_pendingOuterBounds
                              : m_settlingOuterBounds.isValid() ? m_settlingOuterBounds
                                                                : frameGeometry();
    }
    // Also reached between two states that are not normal: the new state's size must not be
    // overridden by the target.
    endSettling();
}

} // namespace app
