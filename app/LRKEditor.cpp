/*
 * Builds the main window of a page editor with an editor tab and a browser tab, and carries out
 * its menu commands on Memo1 and on the current document. The constructor creates controls, then
 * menus, then loads the settings; the destructor saves them. A menu click passes through the
 * wrapper in addItem to its handler, and tag dialogs hand their finished text back through
 * InsertTag. CurrentFileName decides whether saving asks for a name. Window bounds are kept as
 * those of the outer frame, in a pending and then a settling rectangle, until the window system
 * has reported the real frame.
 */
#include "app/LRKEditor.h"

#include "app/BrowserHost.h"
#include "app/Documents.h"
#include "app/FindReplace.h"
#include "app/ProgramFolders.h"
#include "app/SettingsValues.h"
#include "dialogs/AboutForm.h"
#include "dialogs/FinishForm.h"
#include "dialogs/ImageForm.h"
#include "dialogs/ImageLinkForm.h"
#include "dialogs/ImageWidthForm.h"
#include "dialogs/LinkForm.h"
#include "dialogs/RunLineForm.h"
#include "markup/PageJoin.h"
#include "markup/Tags.h"
#include "editor/Memo.h"
#include "markup/Lexer.h"
#include "platform/Cp1251Text.h"
#include "platform/CaptionWidth.h"
#include "platform/ErrorBox.h"
#include "platform/IniProfile.h"
#include "platform/StatusPanels.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QScreen>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QVBoxLayout>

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

// A pointSize of zero or less leaves the size unset, so a caller can give a pixel size instead:
// the keyword list passes 0 and then sets 13 pixels. The guard also matters because
// QFont::pointSize() is -1 for a font sized in pixels.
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

// Wraps a widget in a page without margins, so that it fills its tab. The layout makes the sheet
// the child's parent; the sheet itself has no parent until addTab takes it over, so each result
// must be added to the tab widget.
QWidget *fillingSheet(QWidget *child)
{
    auto *sheet = new QWidget;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return sheet;
}

// Asks for a document's path, offering `lastName` again. A fresh dialog each
// time: a reused one keeps its file-name completion pop-up on screen after
// Enter, where it goes on taking the keys meant for the editor.
QString askForDocumentPath(QWidget *parent, QFileDialog::AcceptMode mode, const char *name, const QString &lastName)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QLatin1String(name));
    dialog.setAcceptMode(mode);
    // AnyFile lets the user type a name that does not exist yet. It is set for opening as well as
    // saving, so a path returned for opening need not name an existing file.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters({QStringLiteral("Текстовый файл Larkspire (*.lrk)"), QStringLiteral("Все файлы (*)")});
    dialog.setSizeGripEnabled(true);
    // A name typed without an extension gets one when saving: "page" comes back as "page.lrk".
    // When opening, the name is taken as typed.
    if (mode == QFileDialog::AcceptSave)
        dialog.setDefaultSuffix(QStringLiteral("lrk"));
    // The last name is offered as text only. Selecting it in the file list
    // would happen once the folder is read, and a selection there wins over
    // a path typed before that.
    if (!lastName.isEmpty()) {
        const QFileInfo last(lastName);
        dialog.setDirectory(last.absolutePath());
        if (auto *nameEdit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(last.fileName());
    }
    // Cancelling and an empty selection both give an empty string, which the callers take as the
    // sign to change nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

// Compares against every binding the platform gives the standard action, not just the usual one,
// so that alternatives such as Shift+Insert for pasting are recognised where the platform has
// them.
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

// The order matters. The menus and FormCreate use Memo1 and the status bar, so the controls come
// first. FormCreate loads settings into menu items that must exist by then, and LoadSettings
// starts from the design bounds set just before it. The window is still hidden here, so those
// bounds are only noted until showEvent.
TForm1::TForm1(const QString &settingsPath, QWidget *parent)
    : QMainWindow(parent)
    , m_settingsPath(settingsPath)
{
    setObjectName(QStringLiteral("Form1"));
    setFont(windowFont());
    createControls();
    createMenus();
    createEditorPopupMenu();
    setOuterBounds(QRect(338, 371, 825, 542));
    FormCreate();
    createDialogs();
}

// Settings are saved in the destructor's body because the editor, the status bar and the menu
// items are read for them. These are still alive here; QWidget's destructor deletes the child
// widgets later.
TForm1::~TForm1()
{
    FormDestroy();
}

// The dialogs are created without a parent, so the unique_ptr members own them. The five that
// produce tags share one slot, InsertTag, which makes their results reach the editor in the same
// way; the about and result dialogs have nothing to send back.
void TForm1::createDialogs()
{
    LinkF = std::make_unique<TLinkF>();
    ImageF = std::make_unique<TImageF>();
    ImageWidthF = std::make_unique<TImageWidthF>();
    ImageLinkF = std::make_unique<TImageLinkF>();
    RunLineF = std::make_unique<TRunLineF>();
    AboutF = std::make_unique<TAboutF>();
    FinishF = std::make_unique<TFinishF>();
    connect(LinkF.get(), &TLinkF::insertTag, this, &TForm1::InsertTag);
    connect(ImageF.get(), &TImageF::insertTag, this, &TForm1::InsertTag);
    connect(ImageWidthF.get(), &TImageWidthF::insertTag, this, &TForm1::InsertTag);
    connect(ImageLinkF.get(), &TImageLinkF::insertTag, this, &TForm1::InsertTag);
    connect(RunLineF.get(), &TRunLineF::insertTag, this, &TForm1::InsertTag);
}

// Offers two candidate folders, the program's own and one under the user's configuration location,
// and leaves the choice to SettingsFilePath. The application object must exist before this is
// called, since applicationDirPath depends on it.
QString TForm1::defaultSettingsPath()
{
    const QString configFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                     .filePath(QStringLiteral("larkspire-editor"));
    return SettingsFilePath(QCoreApplication::applicationDirPath(), configFolder);
}

void TForm1::createControls()
{
    // The caret's line and column widen when their number needs it: a long
    // page has line numbers of six digits.
    StatusBar1 = new platform::StatusPanels({{450, Qt::AlignLeft},
                                             {30, Qt::AlignHCenter, true},
                                             {30, Qt::AlignHCenter, true},
                                             {50, Qt::AlignRight}},
                                            this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);

    // Receives the caret position; never shown.
    Label1 = new QLabel(QStringLiteral("(0,0)"), StatusBar1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(456, 2, 23, 16);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    QFont labelFont(QStringLiteral("Segoe UI"));
    labelFont.setPixelSize(12);
    Label1->setFont(labelFont);
    Label1->hide();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->setDocumentMode(true);

    KeywordList = new QListWidget;
    KeywordList->setObjectName(QStringLiteral("KeywordList"));
    QFont listFont = monospaceFont(QStringLiteral("Lucida Console"), 0);
    listFont.setPixelSize(13);
    KeywordList->setFont(listFont);
    // The length is passed explicitly because a string_view need not end in a null character.
    for (std::string_view keyword : markup::KeywordVocabulary)
        KeywordList->addItem(QString::fromLatin1(keyword.data(), qsizetype(keyword.size())));
    KeywordList->hide();
    TabSheet1 = fillingSheet(KeywordList);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));

    Memo1 = new editor::TMemo;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setEditorFont(editorDesignFont());
    // Matches the checked state createMenus gives WordWrap1. LoadSettings later replaces both
    // together.
    applyWordWrap(true);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::Memo1Change);
    connect(Memo1, &editor::TMemo::keyUp, this, [this](int key) { Memo1KeyUp(key); });
    TabSheet2 = fillingSheet(Memo1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));

    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    // The browser's tool bar is clipped in a narrow window rather than
    // holding the window wider than its stored bounds.
    TabSheet3->setMinimumSize(1, 1);

    PageControl1->addTab(TabSheet1, QStringLiteral("Синтаксис"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Редактор"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Браузер"));
    // The keyword sheet stays in the tab widget but its tab is hidden. Tabs are looked up by
    // widget here and in applyBrowserTabs, so changing the tab order does not disturb either
    // place.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
    setCentralWidget(PageControl1);

    BrowserPane = new BrowserHost(TabSheet3, this);
    BrowserPane->setObjectName(QStringLiteral("BrowserPane"));

    // Finding and replacing use separate objects: find1Click and findnext1Click show the first,
    // replace1Click the second. Both work on Memo1, which FormCreate gives them.
    JvFindReplace1 = new TFindReplace(this);
    JvFindReplace1->setObjectName(QStringLiteral("JvFindReplace1"));
    JvFindReplace2 = new TFindReplace(this);
    JvFindReplace2->setObjectName(QStringLiteral("JvFindReplace2"));
}

// Creates a menu item whose click runs a member function inside platform::runCommand. Handlers
// thus need no wrapper of their own, including one called by another, as save1Click does with
// saveas1Click. For a checkable item Qt flips the check mark before it emits triggered, so the
// handler sees the new state.
QAction *TForm1::addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                         void (TForm1::*handler)())
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, handler] {
        platform::runCommand([this, handler] { (this->*handler)(); }, this);
    });
    return action;
}

void TForm1::createMenus()
{
    // The object names given throughout this menu are fixed identifiers, separate from the visible
    // captions, so a caption can be reworded without changing the name findChild would look for.
    file1 = menuBar()->addMenu(QStringLiteral("Файл"));
    file1->setObjectName(QStringLiteral("file1"));
    new1 = addItem(file1, "new1", QStringLiteral("Создать"), QKeySequence(Qt::CTRL | Qt::Key_N), &TForm1::new1Click);
    open1 = addItem(file1, "open1", QStringLiteral("Открыть"), QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::open1Click);
    save1 = addItem(file1, "save1", QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::save1Click);
    saveas1 = addItem(file1, "saveas1", QStringLiteral("Сохранить как..."), {}, &TForm1::saveas1Click);
    file1->addSeparator()->setObjectName(QStringLiteral("N26"));
    N25 = addItem(file1, "N25", QStringLiteral("Преобразовать..."), QKeySequence(Qt::Key_F2), &TForm1::N25Click);
    file1->addSeparator()->setObjectName(QStringLiteral("N19"));
    close1 = addItem(file1, "close1", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_F4), &TForm1::close1Click);

    edit1 = menuBar()->addMenu(QStringLiteral("Правка"));
    edit1->setObjectName(QStringLiteral("edit1"));
    undo1 = addItem(edit1, "undo1", QStringLiteral("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::undo1Click);
    edit1->addSeparator()->setObjectName(QStringLiteral("N12"));
    cut1 = addItem(edit1, "cut1", QStringLiteral("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X), &TForm1::cut1Click);
    copy1 = addItem(edit1, "copy1", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C), &TForm1::copy1Click);
    paste1 = addItem(edit1, "paste1", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V), &TForm1::paste1Click);
    delete1 = addItem(edit1, "delete1", QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_D), &TForm1::delete1Click);
    edit1->addSeparator()->setObjectName(QStringLiteral("N9"));
    find1 = addItem(edit1, "find1", QStringLiteral("Найти..."), QKeySequence(Qt::ALT | Qt::Key_F), &TForm1::find1Click);
    findnext1 = addItem(edit1, "findnext1", QStringLiteral("Найти далее"), QKeySequence(Qt::Key_F3),
                        &TForm1::findnext1Click);
    replace1 = addItem(edit1, "replace1", QStringLiteral("Заменить..."), QKeySequence(Qt::ALT | Qt::Key_R),
                       &TForm1::replace1Click);
    edit1->addSeparator()->setObjectName(QStringLiteral("N15"));
    N5 = addItem(edit1, "N5", QStringLiteral("Копировать весь текст в буфер"), {}, &TForm1::N5Click);
    clear1 = addItem(edit1, "clear1", QStringLiteral("Очистить"), {}, &TForm1::clear1Click);
    selectall1 = addItem(edit1, "selectall1", QStringLiteral("Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A),
                         &TForm1::selectall1Click);
    edit1->addSeparator()->setObjectName(QStringLiteral("N35"));
    // Shares its handler with the pop-up's N33, so both items repaint the editor in the same way.
    N34 = addItem(edit1, "N34", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F4), &TForm1::N33Click);

    insert1 = menuBar()->addMenu(QStringLiteral("Вставка"));
    insert1->setObjectName(QStringLiteral("insert1"));
    N1 = addItem(insert1, "N1", QStringLiteral("Ссылка..."), QKeySequence(Qt::CTRL | Qt::Key_L), &TForm1::N1Click);
    N11 = addItem(insert1, "N11", QStringLiteral("Ссылка на пользователя..."), QKeySequence(Qt::CTRL | Qt::Key_U),
                  &TForm1::N11Click);
    N13 = addItem(insert1, "N13", QStringLiteral("Ссылка на рубрику..."), QKeySequence(Qt::CTRL | Qt::Key_R),
                  &TForm1::N13Click);
    N14 = addItem(insert1, "N14", QStringLiteral("Ссылка на файл..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                  &TForm1::N14Click);
    insert1->addSeparator()->setObjectName(QStringLiteral("N8"));
    N4 = addItem(insert1, "N4", QStringLiteral("Рисунок..."), QKeySequence(Qt::CTRL | Qt::Key_I), &TForm1::N4Click);
    N6 = addItem(insert1, "N6", QStringLiteral("Рисунок с размерами..."), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I),
                 &TForm1::N6Click);
    N7 = addItem(insert1, "N7", QStringLiteral("Рисунок-ссылка..."), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L),
                 &TForm1::N7Click);
    insert1->addSeparator()->setObjectName(QStringLiteral("N10"));
    N16 = addItem(insert1, "N16", QStringLiteral("Бегущая строка..."), {}, &TForm1::N16Click);
    // Both Enter keys break the line; the item shows the key's name as the
    // member reads it on the keyboard, not Qt's "Return".
    N2 = addItem(insert1, "N2", QStringLiteral("Обрыв строки\tCtrl+Enter"), {}, &TForm1::N2Click);
    N2->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    N32 = addItem(insert1, "N32", QStringLiteral("Цвет..."), {}, &TForm1::N32Click);

    settings1 = menuBar()->addMenu(QStringLiteral("Установки"));
    settings1->setObjectName(QStringLiteral("settings1"));
    // Alt+F belongs to Find; the font item only shows it.
    N3 = addItem(settings1, "N3", QStringLiteral("Шрифт...\tAlt+F"), {}, &TForm1::N3Click);
    WordWrap1 = addItem(settings1, "WordWrap1", QStringLiteral("Перенос по словам"), {}, &TForm1::WordWrap1Click);
    readonly1 = addItem(settings1, "readonly1", QStringLiteral("Только чтение"), {}, &TForm1::readonly1Click);
    settings1->addSeparator()->setObjectName(QStringLiteral("N27"));
    browser1 = addItem(settings1, "browser1", QStringLiteral("Браузер"), {}, &TForm1::browser1Click);
    visstbar1 = addItem(settings1, "visstbar1", QStringLiteral("Строка состояния"), {}, &TForm1::visstbar1Click);
    help1 = menuBar()->addMenu(QStringLiteral("Помощь"));
    help1->setObjectName(QStringLiteral("help1"));
    about1 = addItem(help1, "about1", QStringLiteral("О программе"), QKeySequence(Qt::Key_F1), &TForm1::about1Click);

    // setChecked emits toggled but not triggered, so setting these marks runs none of the click
    // handlers. The marks describe the state before LoadSettings, which sets both the mark and the
    // matching control.
    for (QAction *item : {WordWrap1, readonly1, browser1, visstbar1})
        item->setCheckable(true);
    WordWrap1->setChecked(true);
    browser1->setChecked(true);
    visstbar1->setChecked(true);
}

// The items reuse the main menu's handlers but carry no shortcuts: the same key on two enabled
// actions would be ambiguous to Qt, and neither would be triggered. Memo1 must exist already,
// since its context menu signal is connected here.
void TForm1::createEditorPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N17 = addItem(PopupMenu1, "N17", QStringLiteral("Вырезать"), {}, &TForm1::cut1Click);
    N18 = addItem(PopupMenu1, "N18", QStringLiteral("Копировать"), {}, &TForm1::copy1Click);
    N20 = addItem(PopupMenu1, "N20", QStringLiteral("Вставить"), {}, &TForm1::paste1Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N22"));
    N21 = addItem(PopupMenu1, "N21", QStringLiteral("Найти..."), {}, &TForm1::find1Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N23"));
    N33 = addItem(PopupMenu1, "N33", QStringLiteral("Обновить"), {}, &TForm1::N33Click);
    N31 = PopupMenu1->addMenu(QStringLiteral("Использовать"));
    N31->setObjectName(QStringLiteral("N31"));
    N28 = addItem(N31, "N28", QStringLiteral("Как ссылку"), {}, &TForm1::N1Click);
    N30 = addItem(N31, "N30", QStringLiteral("Как текст бегущей строки"), {}, &TForm1::N16Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N29"));
    N24 = addItem(PopupMenu1, "N24", QStringLiteral("Отменить"), {}, &TForm1::undo1Click);

    // With this policy Qt emits customContextMenuRequested instead of opening the editor's
    // built-in menu.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        Memo1->setFocus();
        PopupMenu1->popup(Memo1->mapToGlobal(at));
    });
}

// Connects the finished controls to each other and then applies the stored settings. It must
// follow createMenus and createEditorPopupMenu, because the settings change menu items and the
// shortcut lists are gathered from the actions that exist at this moment; an action added later
// would be missing from both lists.
void TForm1::FormCreate()
{
    setDocumentName(UntitledFileName);
    JvFindReplace1->setEditor(Memo1);
    JvFindReplace2->setEditor(Memo1);
    PageControl1->setCurrentWidget(TabSheet2);
    Memo1->setFocus();
    Memo1->attachPositionLabel(Label1, StatusBar1);
    Memo1->UpdateCaretPosition();
    BrowserPane->openStartPage();
    LoadSettings();

    QList<QKeySequence> shortcuts;
    // The search is recursive, so it reaches actions inside submenus. Separators and pop-up items
    // contribute nothing, as their shortcut lists are empty, while the line-break item contributes
    // both of its Enter keys.
    for (QAction *action : findChildren<QAction *>())
        shortcuts.append(action->shortcuts());
    Memo1->setMenuShortcuts(shortcuts);
    // In the browser's address box the keys that edit its own text stay
    // with it: run as menu commands they would cut, paste or undo in the
    // hidden editor instead.
    QList<QKeySequence> browserShortcuts;
    // For example, Ctrl+S goes to the editor and the browser, while Ctrl+C is a standard copy key
    // and goes to the editor's list alone.
    for (const QKeySequence &key : shortcuts) {
        if (!isTextEditingKey(key))
            browserShortcuts.append(key);
    }
    BrowserPane->setMenuShortcuts(browserShortcuts);
}

void TForm1::FormDestroy()
{
    SaveSettings();
}

// Reads each value as text, with the key's encoded default for an absent entry, and then decodes
// it by kind. Check marks and controls are set in pairs, because setChecked alone runs no handler.
void TForm1::LoadSettings()
{
    const std::filesystem::path path = toPath(m_settingsPath);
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

    // Each stored number replaces one side of the same rectangle, so sides not yet read keep their
    // design values: a stored left of 100 first gives (100, 371, 825, 542). The local copy is not
    // cut down to the screen size; setOuterBounds does that in its own copy, and the last call
    // carries all four numbers.
    QRect bounds = outerBounds();
    bounds.moveLeft(integer(LeftSetting));
    setOuterBounds(bounds);
    bounds.setWidth(integer(WidthSetting));
    setOuterBounds(bounds);
    bounds.moveTop(integer(TopSetting));
    setOuterBounds(bounds);
    bounds.setHeight(integer(HeightSetting));
    setOuterBounds(bounds);

    readonly1->setChecked(flag(ReadOnlySetting));
    applyReadOnly(readonly1->isChecked());
    visstbar1->setChecked(flag(StatusBarSetting));
    StatusBar1->setVisible(visstbar1->isChecked());
    WordWrap1->setChecked(flag(WordWrapSetting));
    applyWordWrap(WordWrap1->isChecked());
    browser1->setChecked(flag(BrowserSetting));
    applyBrowserTabs(browser1->isChecked());

    // The family is decoded from Windows-1251 bytes, with the editor's present family as the
    // fallback. Rebuilding through monospaceFont restores the substitute families, which the
    // settings file does not hold. A stored size of zero or less keeps the present size.
    QFont font = Memo1->editorFont();
    const std::string family = DecodeSettingFontName(read(FontSetting), platform::toCp1251(font.family()));
    font = monospaceFont(platform::fromCp1251(family), font.pointSize());
    const int size = integer(SizeSetting);
    if (size > 0)
        font.setPointSize(size);
    Memo1->setEditorFont(font);
}

void TForm1::SaveSettings()
{
    const std::filesystem::path path = toPath(m_settingsPath);
    // The user's configuration folder may not exist yet at the first exit.
    QDir().mkpath(QFileInfo(m_settingsPath).absolutePath());
    // Taken through outerBounds rather than geometry(), so the numbers describe the same outer
    // rectangle that LoadSettings passes to setOuterBounds. If the window was never shown, these
    // are the pending bounds.
    const QRect bounds = outerBounds();
    const QFont font = Memo1->editorFont();
    // The write loop pairs these values with SettingKeys by position alone, so the order here must
    // follow that table. The compiler rejects too many entries, but a missing one would leave an
    // empty string at the end and shift those after the gap.
    const std::array<std::string, SettingKeys.size()> values = {
        EncodeSettingInteger(bounds.left()),
        EncodeSettingInteger(bounds.width()),
        EncodeSettingInteger(bounds.top()),
        EncodeSettingInteger(bounds.height()),
        EncodeSettingFlag(readonly1->isChecked()),
        EncodeSettingFlag(visstbar1->isChecked()),
        EncodeSettingFlag(WordWrap1->isChecked()),
        EncodeSettingFlag(browser1->isChecked()),
        platform::toCp1251(font.family()),
        EncodeSettingInteger(font.pointSize()),
    };
    // The first failed write shows one message and ends the loop, so an unwritable file does not
    // bring up a box for each key. Entries written before the failure stay written.
    for (std::size_t i = 0; i < SettingKeys.size(); ++i) {
        if (!platform::WritePrivateProfileString(SettingKeys[i].section, SettingKeys[i].key, values[i], path)) {
            platform::showErrorBox(QStringLiteral("Unable to write to %1").arg(m_settingsPath));
            return;
        }
    }
}

// Keeps the name, the title and the status bar in step, so the current name should be changed
// through here. For "/docs/page.lrk" the title starts with "page.lrk - " while the first panel
// shows the whole path. The untitled name is not a path and is shown as it is.
void TForm1::setDocumentName(const QString &fileName)
{
    CurrentFileName = fileName;
    const QString shown = fileName == UntitledFileName ? fileName : QFileInfo(fileName).fileName();
    setWindowTitle(shown + QStringLiteral(" - ") + QCoreApplication::applicationName());
    StatusBar1->setPanelText(0, CurrentFileName);
}

// Wrapped lines never run past the window's edge, so the horizontal bar is shown only without
// wrapping. The vertical bar stays in both modes, which keeps the text width from changing as the
// page grows.
void TForm1::applyWordWrap(bool wrap)
{
    Memo1->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TForm1::applyReadOnly(bool readOnly)
{
    // This call resets the interaction flags itself, so the keyboard flag has to be added after
    // it. For the same reason nothing needs undoing when read-only is switched off: the call
    // restores the full editing flags.
    Memo1->setReadOnly(readOnly);
    // The caret still moves and selects from the keyboard while read-only.
    if (readOnly)
        Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// With the browser off, the editor's tab is the only one left, so the whole tab bar is hidden too.
// The editor is brought to the front in either case, which also keeps a hidden page from remaining
// the current one.
void TForm1::applyBrowserTabs(bool shown)
{
    // The web engine is loaded only once the browser is switched on.
    BrowserPane->setWanted(shown);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), shown);
    PageControl1->tabBar()->setVisible(shown);
    PageControl1->setCurrentWidget(TabSheet2);
}

// Settings are not written here but in the destructor, once the window object is destroyed.
void TForm1::closeEvent(QCloseEvent *event)
{
    // No question about unsaved text: closing always ends the program.
    event->accept();
}

void TForm1::Memo1Change()
{
    Label1->update();
}

void TForm1::Memo1KeyUp(int key)
{
    if (key == Qt::Key_F4)
        Memo1->invalidate();
}

void TForm1::new1Click()
{
    setDocumentName(UntitledFileName);
    Memo1->SetText(QString());
}

void TForm1::open1Click()
{
    const QString path = askForDocumentPath(this, QFileDialog::AcceptOpen, "OpenDialog1", m_lastOpenName);
    if (path.isEmpty())
        return;
    openDocument(path);
}

// The path is remembered before reading, so a file that cannot be read is still offered in the
// next dialog. Text and name change only after ReadDocument has returned; if it throws, the editor
// keeps the previous document and its name.
void TForm1::openDocument(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_lastOpenName = absolute;
    Memo1->SetText(ReadDocument(absolute));
    setDocumentName(absolute);
}

// For callers outside the menus. open1Click already runs inside the wrapper that addItem adds, so
// the wrapper is supplied here instead of in openDocument.
void TForm1::openGivenDocument(const QString &path)
{
    platform::runCommand([&] { openDocument(path); }, this);
}

// A named document is written straight back to its file; an untitled one goes through the dialog,
// and cancelling there leaves it untitled.
void TForm1::save1Click()
{
    if (CurrentFileName != UntitledFileName)
        WriteDocument(CurrentFileName, Memo1->Text());
    if (CurrentFileName == UntitledFileName)
        saveas1Click();
}

// The chosen name is remembered before writing but becomes the document's name only afterwards. If
// writing throws, a later plain save still goes to the previous file, while the dialog offers the
// new name again. The last names for opening and for saving are kept separately.
void TForm1::saveas1Click()
{
    const QString path = askForDocumentPath(this, QFileDialog::AcceptSave, "SaveDialog1", m_lastSaveName);
    if (path.isEmpty())
        return;
    m_lastSaveName = path;
    WriteDocument(path, Memo1->Text());
    setDocumentName(path);
}

void TForm1::close1Click()
{
    close();
}

// The common end of the tag commands: the dialogs reach it by signal, while promptForTag, the
// line-break command and the colour command call it directly. The tag takes the place of the
// selected text.
void TForm1::InsertTag(const QString &tag)
{
    Memo1->ReplaceSelection(tag);
}

// QTextCursor separates blocks with U+2029 instead of a newline. Two selected lines "a" and "b"
// therefore arrive as "a", U+2029, "b" and leave here as "a\nb". Without a selection the result is
// empty, and the dialogs open with empty text.
QString TForm1::selectedText() const
{
    QString text = Memo1->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// Asks for one value and inserts the tag makeTag builds from it; the three link commands differ
// only in their wording and in that function. The tag builders work on Windows-1251 bytes, so the
// text is converted on the way in and back on the way out. An empty entry confirmed with OK is
// passed on like any other.
void TForm1::promptForTag(const QString &caption, const QString &prompt,
                          std::string (*makeTag)(const std::string &))
{
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("InputQuery"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString());
    if (auto *entry = dialog.findChild<QLineEdit *>()) {
        entry->setMaxLength(255);
        platform::fitCaption(&dialog, entry);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    InsertTag(platform::fromCp1251(makeTag(platform::toCp1251(dialog.textValue()))));
}

// Hands JoinPageLines a function that fetches one editor line by number as Windows-1251 bytes,
// instead of a copy of the whole text. The joined page goes to the result dialog; the command
// itself does not touch the editor's text or the file.
void TForm1::N25Click()
{
    const std::string page = markup::JoinPageLines(
        [this](int line) { return platform::toCp1251(Memo1->LineText(line)); });
    FinishF->showResult(platform::fromCp1251(page));
}

void TForm1::N1Click()
{
    LinkF->openFor(selectedText());
}

void TForm1::N11Click()
{
    promptForTag(QStringLiteral("Ссылка на пользователя"), QStringLiteral("Login пользователя:"), &markup::MakeUserTag);
}

void TForm1::N13Click()
{
    promptForTag(QStringLiteral("Ссылка на рубрику"), QStringLiteral("ID рубрики:"), &markup::MakeSectionTag);
}

void TForm1::N14Click()
{
    promptForTag(QStringLiteral("Ссылка на файл"), QStringLiteral("ID файла:"), &markup::MakeFileTag);
}

void TForm1::N4Click()
{
    ImageF->openFor(selectedText());
}

void TForm1::N6Click()
{
    ImageWidthF->openFor(selectedText());
}

void TForm1::N7Click()
{
    ImageLinkF->openFor(selectedText());
}

void TForm1::N16Click()
{
    RunLineF->openFor(selectedText());
}

void TForm1::N2Click()
{
    InsertTag(platform::fromCp1251(markup::MakeLineBreakTag()));
}

void TForm1::N32Click()
{
    QColorDialog dialog(m_lastColor, this);
    dialog.setObjectName(QStringLiteral("ColorDialogText"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Remembered only after OK, so the next dialog opens on the last accepted colour. QColor's
    // red, green and blue lie between 0 and 255, so the narrowing to eight bits loses nothing.
    m_lastColor = dialog.selectedColor();
    const markup::Rgb rgb{std::uint8_t(m_lastColor.red()), std::uint8_t(m_lastColor.green()),
                          std::uint8_t(m_lastColor.blue())};
    InsertTag(QString::fromLatin1(markup::ColorToHtml(rgb)));
}

void TForm1::undo1Click()
{
    Memo1->Undo();
}

void TForm1::cut1Click()
{
    Memo1->cut();
}

void TForm1::copy1Click()
{
    Memo1->copy();
}

void TForm1::paste1Click()
{
    Memo1->paste();
}

void TForm1::delete1Click()
{
    // The check is needed because a QTextCursor edits the document directly and ignores the
    // widget's read-only state. With nothing selected, removeSelectedText changes nothing.
    if (Memo1->isReadOnly())
        return;
    QTextCursor cursor = Memo1->textCursor();
    cursor.removeSelectedText();
    Memo1->setTextCursor(cursor);
}

void TForm1::find1Click()
{
    JvFindReplace1->showFind();
}

void TForm1::findnext1Click()
{
    JvFindReplace1->showFind();
}

void TForm1::replace1Click()
{
    JvFindReplace2->showReplace();
}

void TForm1::N5Click()
{
    Memo1->selectAll();
    Memo1->copy();
    Memo1->paste();
}

void TForm1::clear1Click()
{
    Memo1->SetText(QString());
}

void TForm1::selectall1Click()
{
    Memo1->selectAll();
}

void TForm1::N33Click()
{
    Memo1->invalidate();
}

void TForm1::about1Click()
{
    AboutF->exec();
}

void TForm1::N3Click()
{
    // The dialog opens on the family the editor really shows: a stored family
    // that is not installed would open it on some other family, and OK would
    // then switch the editor to that one.
    const QFont current = Memo1->editorFont();
    QFont shown = current;
    // QFontInfo tells which font was really matched, while QFont holds only what was asked for. If
    // "Lucida Console" is not installed, this may report "DejaVu Sans Mono".
    const QFontInfo onScreen(current);
    shown.setFamilies({onScreen.family()});
    // Named too, or the dialog may take another style of the family (such
    // as Oblique) for the one shown.
    shown.setStyleName(onScreen.styleName());
    QFontDialog dialog(shown, this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    // Families are compared as matched on this system, so two different names that resolve to the
    // same font count as equal. The remaining attributes are compared as requested. The comparison
    // below is with the font shown in the dialog, not with the stored one, whose name may differ
    // although the user changed nothing.
    const auto sameChoice = [](const QFont &a, const QFont &b) {
        return QFontInfo(a).family() == QFontInfo(b).family() && a.pointSizeF() == b.pointSizeF()
            && a.weight() == b.weight() && a.italic() == b.italic() && a.underline() == b.underline()
            && a.strikeOut() == b.strikeOut();
    };
    // OK without a change keeps the editor's font and the name it is stored under.
    if (sameChoice(chosen, shown))
        return;
    Memo1->setEditorFont(chosen);
}

void TForm1::WordWrap1Click()
{
    // The new state is the opposite of the editor's present mode, not the item's mark, which the
    // click has already flipped. Setting the mark afterwards makes the two agree even if they had
    // drifted apart.
    const bool wrap = Memo1->lineWrapMode() == QPlainTextEdit::NoWrap;
    applyWordWrap(wrap);
    WordWrap1->setChecked(wrap);
}

void TForm1::readonly1Click()
{
    applyReadOnly(readonly1->isChecked());
}

void TForm1::browser1Click()
{
    applyBrowserTabs(browser1->isChecked());
}

void TForm1::visstbar1Click()
{
    StatusBar1->setVisible(visstbar1->isChecked());
}

// Gives the bounds the window is meant to have, most recent intention first: those waiting for the
// first show, then those still settling, and only then the measured frame. A program closed before
// the frame has settled therefore saves its target and not a passing position.
QRect TForm1::outerBounds() const
{
    if (m_pendingOuterBounds.isValid())
        return m_pendingOuterBounds;
    if (m_settlingOuterBounds.isValid())
        return m_settlingOuterBounds;
    return frameGeometry();
}

void TForm1::setOuterBounds(const QRect &requested)
{
    // No window is larger than every screen: a huge stored size would
    // otherwise take gigabytes of window surface at every start.
    QSize largest(1, 1);
    // Width and height are maximised separately: screens of 1920x1040 and 1200x1880 give a limit
    // of 1920x1880. The position is not limited, only the size.
    for (const QScreen *screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->availableGeometry().size());
    const QRect bounds(requested.topLeft(), requested.size().boundedTo(largest));

    if (!isVisible()) {
        // A hidden window has no dependable frame size yet, so the outer bounds are kept for
        // showEvent. The resize and move below are provisional and take no account of the frame.
        m_pendingOuterBounds = bounds;
        resize(bounds.size().expandedTo(QSize(1, 1)));
        move(bounds.topLeft());
        return;
    }
    // Bounds set while the frame is still settling become its new target.
    if (m_settlingOuterBounds.isValid() && !m_applyingSettledBounds)
        m_settlingOuterBounds = bounds;
    // For a top-level window move() places the frame but resize() sets the area inside it, so the
    // frame must be subtracted from the size. With margins of 4 left, right and below and 30
    // above, 825x542 outside becomes 817x508 inside. The lower limit of one pixel keeps a tiny
    // stored size from turning negative.
    const QMargins frame = frameMarginsNow();
    move(bounds.topLeft());
    resize(bounds.size().shrunkBy(frame).expandedTo(QSize(1, 1)));
}

// Measures the frame as the distance between the outer and inner rectangles on each side. QRect's
// right and bottom are inclusive in both, so their differences need no correction. The margins are
// zero while no frame has been reported.
QMargins TForm1::frameMarginsNow() const
{
    const QRect outer = frameGeometry();
    const QRect client = geometry();
    return QMargins(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                    outer.bottom() - client.bottom());
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only a show with bounds waiting needs this work; showing the window again later leaves it
    // where the user put it.
    if (!m_pendingOuterBounds.isValid())
        return;
    const QRect bounds = m_pendingOuterBounds;
    // Cleared before the bounds are applied, because outerBounds prefers pending bounds and would
    // otherwise go on reporting them after the user moves the window. The window already counts as
    // visible here, so setOuterBounds takes the branch that allows for the frame.
    m_pendingOuterBounds = QRect();
    setOuterBounds(bounds);
    // The window manager reports the frame only after the window is mapped
    // (on X11); until then the bounds are applied again whenever the frame
    // turns out other than assumed, so that the frame ends up exactly at the
    // stored bounds and a restart writes back the numbers it read.
    m_settlingOuterBounds = bounds;
    m_settlingFrame = frameMarginsNow();
    // Ends the settling period, after which moves and resizes by the user are no longer corrected
    // and outerBounds reports the real frame. With this as the context object, the timer does
    // nothing if the window is destroyed first.
    QTimer::singleShot(FrameSettlingMs, this, [this] { m_settlingOuterBounds = QRect(); });
}

// Runs on each move and resize but acts only when the frame's margins have changed during
// settling. If the frame was first taken as zero and then gains a 30-pixel title bar, a window
// meant to be 542 high gets an inner height of 512. A move that leaves the margins alone is not
// undone.
void TForm1::settleOuterBounds()
{
    if (!m_settlingOuterBounds.isValid() || m_applyingSettledBounds)
        return;
    const QMargins frame = frameMarginsNow();
    if (frame == m_settlingFrame)
        return;
    m_settlingFrame = frame;
    // Moving and resizing can deliver their events before setOuterBounds returns, and those lead
    // back here; the flag stops that recursion. It also tells setOuterBounds that this call
    // repeats the existing target and does not set a new one.
    m_applyingSettledBounds = true;
    setOuterBounds(m_settlingOuterBounds);
    m_applyingSettledBounds = false;
}

// Both this handler and resizeEvent check the frame, since a newly reported frame may show itself
// as a change of position, of size or of both.
void TForm1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    settleOuterBounds();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    settleOuterBounds();
}

} // namespace app
