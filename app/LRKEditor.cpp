#include "app/LRKEditor.h"

#include "app/Documents.h"
#include "app/SettingsValues.h"
#include "editor/Memo.h"
#include "markup/Lexer.h"
#include "platform/Cp1251Text.h"
#include "platform/ErrorBox.h"
#include "platform/IniProfile.h"
#include "platform/StatusPanels.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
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

QWidget *fillingSheet(QWidget *child)
{
    auto *sheet = new QWidget;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return sheet;
}

QFileDialog *documentDialog(QWidget *parent, QFileDialog::AcceptMode mode, const char *name)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(QLatin1String(name));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setNameFilters({QStringLiteral("Текстовый файл Larkspire (*.lrk)"), QStringLiteral("Все файлы (*)")});
    dialog->setSizeGripEnabled(true);
    return dialog;
}

std::filesystem::path toPath(const QString &path)
{
    return std::filesystem::path(path.toStdString());
}

} // namespace

TForm1::TForm1(const QString &settingsPath, QWidget *parent)
    : QMainWindow(parent)
    , m_settingsPath(settingsPath)
    , m_fontDialogFont(editorDesignFont())
{
    setObjectName(QStringLiteral("Form1"));
    setFont(windowFont());
    createControls();
    createMenus();
    createEditorPopupMenu();
    setOuterBounds(QRect(338, 371, 825, 542));
    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
}

QString TForm1::defaultSettingsPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Settings.ini"));
}

void TForm1::createControls()
{
    StatusBar1 = new platform::StatusPanels({{450, Qt::AlignLeft},
                                             {30, Qt::AlignHCenter},
                                             {30, Qt::AlignHCenter},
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
    for (std::string_view keyword : markup::KeywordVocabulary)
        KeywordList->addItem(QString::fromLatin1(keyword.data(), qsizetype(keyword.size())));
    KeywordList->hide();
    TabSheet1 = fillingSheet(KeywordList);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));

    Memo1 = new editor::TMemo;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setEditorFont(editorDesignFont());
    applyWordWrap(true);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::Memo1Change);
    connect(Memo1, &editor::TMemo::keyUp, this, [this](int key) { Memo1KeyUp(key); });
    TabSheet2 = fillingSheet(Memo1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));

    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));

    PageControl1->addTab(TabSheet1, QStringLiteral("Синтаксис"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Редактор"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Браузер"));
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
    setCentralWidget(PageControl1);

    OpenDialog1 = documentDialog(this, QFileDialog::AcceptOpen, "OpenDialog1");
    SaveDialog1 = documentDialog(this, QFileDialog::AcceptSave, "SaveDialog1");
    SaveDialog1->setDefaultSuffix(QStringLiteral("lrk"));
}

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
    file1 = menuBar()->addMenu(QStringLiteral("Файл"));
    file1->setObjectName(QStringLiteral("file1"));
    new1 = addItem(file1, "new1", QStringLiteral("Создать"), QKeySequence(Qt::CTRL | Qt::Key_N), &TForm1::new1Click);
    open1 = addItem(file1, "open1", QStringLiteral("Открыть"), QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::open1Click);
    save1 = addItem(file1, "save1", QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::save1Click);
    saveas1 = addItem(file1, "saveas1", QStringLiteral("Сохранить как..."), {}, &TForm1::saveas1Click);
    file1->addSeparator()->setObjectName(QStringLiteral("N26"));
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
    edit1->addSeparator()->setObjectName(QStringLiteral("N15"));
    N5 = addItem(edit1, "N5", QStringLiteral("Копировать весь текст в буфер"), {}, &TForm1::N5Click);
    clear1 = addItem(edit1, "clear1", QStringLiteral("Очистить"), {}, &TForm1::clear1Click);
    selectall1 = addItem(edit1, "selectall1", QStringLiteral("Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A),
                         &TForm1::selectall1Click);
    edit1->addSeparator()->setObjectName(QStringLiteral("N35"));
    N34 = addItem(edit1, "N34", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F4), &TForm1::N33Click);

    settings1 = menuBar()->addMenu(QStringLiteral("Установки"));
    settings1->setObjectName(QStringLiteral("settings1"));
    // Alt+F belongs to Find; the font item only shows it.
    N3 = addItem(settings1, "N3", QStringLiteral("Шрифт...\tAlt+F"), {}, &TForm1::N3Click);
    WordWrap1 = addItem(settings1, "WordWrap1", QStringLiteral("Перенос по словам"), {}, &TForm1::WordWrap1Click);
    readonly1 = addItem(settings1, "readonly1", QStringLiteral("Только чтение"), {}, &TForm1::readonly1Click);
    settings1->addSeparator()->setObjectName(QStringLiteral("N27"));
    browser1 = addItem(settings1, "browser1", QStringLiteral("Браузер"), {}, &TForm1::browser1Click);
    visstbar1 = addItem(settings1, "visstbar1", QStringLiteral("Строка состояния"), {}, &TForm1::visstbar1Click);
    for (QAction *item : {WordWrap1, readonly1, browser1, visstbar1})
        item->setCheckable(true);
    WordWrap1->setChecked(true);
    browser1->setChecked(true);
    visstbar1->setChecked(true);
}

void TForm1::createEditorPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N17 = addItem(PopupMenu1, "N17", QStringLiteral("Вырезать"), {}, &TForm1::cut1Click);
    N18 = addItem(PopupMenu1, "N18", QStringLiteral("Копировать"), {}, &TForm1::copy1Click);
    N20 = addItem(PopupMenu1, "N20", QStringLiteral("Вставить"), {}, &TForm1::paste1Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N22"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N23"));
    N33 = addItem(PopupMenu1, "N33", QStringLiteral("Обновить"), {}, &TForm1::N33Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N29"));
    N24 = addItem(PopupMenu1, "N24", QStringLiteral("Отменить"), {}, &TForm1::undo1Click);

    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        Memo1->setFocus();
        PopupMenu1->popup(Memo1->mapToGlobal(at));
    });
}

void TForm1::FormCreate()
{
    setDocumentName(UntitledFileName);
    PageControl1->setCurrentWidget(TabSheet2);
    Memo1->attachPositionLabel(Label1, StatusBar1);
    Memo1->UpdateCaretPosition();
    LoadSettings();

    QList<QKeySequence> shortcuts;
    for (QAction *action : findChildren<QAction *>()) {
        if (!action->shortcut().isEmpty())
            shortcuts.append(action->shortcut());
    }
    Memo1->setMenuShortcuts(shortcuts);
}

void TForm1::FormDestroy()
{
    SaveSettings();
}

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
    const QRect bounds = outerBounds();
    const QFont font = Memo1->editorFont();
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
    for (std::size_t i = 0; i < SettingKeys.size(); ++i) {
        if (!platform::WritePrivateProfileString(SettingKeys[i].section, SettingKeys[i].key, values[i], path)) {
            platform::showErrorBox(QStringLiteral("Unable to write to %1").arg(m_settingsPath));
            return;
        }
    }
}

void TForm1::setDocumentName(const QString &fileName)
{
    CurrentFileName = fileName;
    const QString shown = fileName == UntitledFileName ? fileName : QFileInfo(fileName).fileName();
    setWindowTitle(shown + QStringLiteral(" - ") + QCoreApplication::applicationName());
    StatusBar1->setPanelText(0, CurrentFileName);
}

void TForm1::applyWordWrap(bool wrap)
{
    Memo1->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TForm1::applyReadOnly(bool readOnly)
{
    Memo1->setReadOnly(readOnly);
    // The caret still moves and selects from the keyboard while read-only.
    if (readOnly)
        Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TForm1::applyBrowserTabs(bool shown)
{
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), shown);
    PageControl1->tabBar()->setVisible(shown);
    PageControl1->setCurrentWidget(TabSheet2);
}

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
    if (!m_lastOpenName.isEmpty())
        OpenDialog1->selectFile(m_lastOpenName);
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(OpenDialog1->selectedFiles().constFirst()).absoluteFilePath();
    m_lastOpenName = path;
    Memo1->SetText(ReadDocument(path));
    setDocumentName(path);
}

void TForm1::save1Click()
{
    if (CurrentFileName != UntitledFileName)
        WriteDocument(CurrentFileName, Memo1->Text());
    if (CurrentFileName == UntitledFileName)
        saveas1Click();
}

void TForm1::saveas1Click()
{
    if (!m_lastSaveName.isEmpty())
        SaveDialog1->selectFile(m_lastSaveName);
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(SaveDialog1->selectedFiles().constFirst()).absoluteFilePath();
    m_lastSaveName = path;
    WriteDocument(path, Memo1->Text());
    setDocumentName(path);
}

void TForm1::close1Click()
{
    close();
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
    if (Memo1->isReadOnly())
        return;
    QTextCursor cursor = Memo1->textCursor();
    cursor.removeSelectedText();
    Memo1->setTextCursor(cursor);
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

void TForm1::N3Click()
{
    QFontDialog dialog(m_fontDialogFont, this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_fontDialogFont = dialog.selectedFont();
    Memo1->setEditorFont(m_fontDialogFont);
}

void TForm1::WordWrap1Click()
{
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

QRect TForm1::outerBounds() const
{
    if (m_pendingOuterBounds.isValid())
        return m_pendingOuterBounds;
    return frameGeometry();
}

void TForm1::setOuterBounds(const QRect &bounds)
{
    if (!isVisible()) {
        m_pendingOuterBounds = bounds;
        resize(bounds.size().expandedTo(QSize(1, 1)));
        move(bounds.topLeft());
        return;
    }
    const QRect outer = frameGeometry();
    const QRect client = geometry();
    const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                         outer.right() - client.right(), outer.bottom() - client.bottom());
    move(bounds.topLeft());
    resize(bounds.size().shrunkBy(frame).expandedTo(QSize(1, 1)));
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_pendingOuterBounds.isValid()) {
        const QRect bounds = m_pendingOuterBounds;
        m_pendingOuterBounds = QRect();
        setOuterBounds(bounds);
    }
}

} // namespace app
