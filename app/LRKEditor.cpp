#include "app/LRKEditor.h"

#include "editor/Memo.h"
#include "markup/Lexer.h"
#include "platform/StatusPanels.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// Design fonts. The names are kept as the settings file stores them; where a
// family is missing, Qt falls back by the style hint.
QFont windowFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont editorDesignFont()
{
    QFont font(QStringLiteral("Lucida Console"));
    font.setFamilies({QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    return font;
}

QWidget *fillingSheet(QWidget *child)
{
    auto *sheet = new QWidget;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return sheet;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setFont(windowFont());
    createControls();
    createMenus();
    setOuterBounds(QRect(338, 371, 825, 542));
    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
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
    QFont listFont(QStringLiteral("Lucida Console"));
    listFont.setStyleHint(QFont::TypeWriter);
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
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
}

void TForm1::createMenus()
{
    file1 = menuBar()->addMenu(QStringLiteral("Файл"));
    file1->setObjectName(QStringLiteral("file1"));
    close1 = file1->addAction(QStringLiteral("Выход"));
    close1->setObjectName(QStringLiteral("close1"));
    close1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    close1->setShortcutContext(Qt::WindowShortcut);
    connect(close1, &QAction::triggered, this, &TForm1::close1Click);
}

void TForm1::FormCreate()
{
    CurrentFileName = UntitledFileName;
    setWindowTitle(CurrentFileName + QStringLiteral(" - ") + QCoreApplication::applicationName());
    StatusBar1->setPanelText(0, CurrentFileName);
    PageControl1->setCurrentWidget(TabSheet2);
    Memo1->attachPositionLabel(Label1, StatusBar1);
    Memo1->UpdateCaretPosition();
}

void TForm1::FormDestroy()
{
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // No question about unsaved text: closing always ends the program.
    event->accept();
}

void TForm1::close1Click()
{
    close();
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

void TForm1::setOuterBounds(const QRect &bounds)
{
    if (!isVisible()) {
        m_pendingOuterBounds = bounds;
        resize(bounds.size());
        move(bounds.topLeft());
        return;
    }
    const QRect outer = frameGeometry();
    const QRect client = geometry();
    const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                         outer.right() - client.right(), outer.bottom() - client.bottom());
    move(bounds.topLeft());
    resize(bounds.size().shrunkBy(frame));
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
