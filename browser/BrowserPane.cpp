#include "browser/BrowserPane.h"

#include "browser/AddressBox.h"
#include "browser/BrowserEngine.h"
#include "browser/ProgressRule.h"
#include "platform/ErrorBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace browser {

namespace {

QToolButton *toolButton(const QString &name, const QString &caption, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(tooltip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFixedSize(50, 21);
    return button;
}

// Laid out at its design width of 104; its limits bound any other width.
class DesignWidthProgressBar : public QProgressBar
{
public:
    using QProgressBar::QProgressBar;
    QSize sizeHint() const override { return {104, 21}; }
};

struct SectionSize {
    int width;
    int maximum;
};
constexpr SectionSize StatusBar2Sections[] = {{230, 500}, {470, 1000}};

} // namespace

BrowserPane::BrowserPane(BrowserEngine *engine, TypedAddressHistory *history, QWidget *parent)
    : QWidget(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("BrowserPane"));
    engine->setParent(this);
    IEAddress1 = new AddressBox(history);
    IEAddress1->setObjectName(QStringLiteral("IEAddress1"));
    createToolBar();

    WebBrowser1 = engine->view() ? engine->view() : new QWidget;
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    createStatusBar2();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(WebBrowser1, 1);
    layout->addWidget(StatusBar2);

    connect(ToolButton19, &QToolButton::clicked, this, &BrowserPane::ToolButton19Click);
    connect(ToolButton21, &QToolButton::clicked, this, &BrowserPane::ToolButton21Click);
    connect(ToolButton1, &QToolButton::clicked, this, &BrowserPane::ToolButton1Click);
    connect(IEAddress1, &AddressBox::addressChosen, this, &BrowserPane::IEAddress1Chosen);
    connect(engine, &BrowserEngine::beforeNavigate, this, &BrowserPane::WebBrowser1BeforeNavigate2);
    connect(engine, &BrowserEngine::urlChanged, this, &BrowserPane::pageAddressChanged);
    connect(engine, &BrowserEngine::progressChange, this, &BrowserPane::WebBrowser1ProgressChange);
    connect(engine, &BrowserEngine::loadFinished, this, &BrowserPane::WebBrowser1LoadFinished);
    connect(engine, &BrowserEngine::titleChanged, IEAddress1, &AddressBox::setPageTitle);
}

void BrowserPane::createToolBar()
{
    ToolBar = new QWidget;
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setFixedHeight(29);
    ToolButton19 = toolButton(QStringLiteral("ToolButton19"), QStringLiteral("Назад"), QStringLiteral("Назад"), ToolBar);
    ToolButton21 = toolButton(QStringLiteral("ToolButton21"), QStringLiteral("Вперед"), QStringLiteral("Вперед"), ToolBar);
    ToolButton1 = toolButton(QStringLiteral("ToolButton1"), QStringLiteral("Перейти"), QString(), ToolBar);

    ProgressBar1 = new DesignWidthProgressBar(ToolBar);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumSize(55, 21);
    ProgressBar1->setMaximumSize(210, 21);
    ProgressBar1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(ToolBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(ToolButton19, 0, Qt::AlignVCenter);
    row->addWidget(ToolButton21, 0, Qt::AlignVCenter);
    row->addSpacing(7);
    row->addWidget(IEAddress1, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(ToolButton1, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(ProgressBar1, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

void BrowserPane::createStatusBar2()
{
    auto *sections = new QStandardItemModel(0, 2, this);
    StatusBar2 = new QHeaderView(Qt::Horizontal);
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    StatusBar2->setModel(sections);
    StatusBar2->setFixedHeight(22);
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    StatusBar2->setFont(font);
    StatusBar2->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusBar2->setSectionsClickable(false);
    StatusBar2->setHighlightSections(false);
    StatusBar2->setStretchLastSection(false);
    StatusBar2->setSectionResizeMode(QHeaderView::Interactive);
    for (int section = 0; section < 2; ++section) {
        sections->setHeaderData(section, Qt::Horizontal, QString());
        StatusBar2->resizeSection(section, StatusBar2Sections[section].width);
    }
    connect(StatusBar2, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const int maximum = StatusBar2Sections[section].maximum;
        if (size > maximum)
            StatusBar2->resizeSection(section, maximum);
    });
}

void BrowserPane::navigate(const QString &address)
{
    m_engine->navigate(address);
}

void BrowserPane::setMenuShortcuts(const QList<QKeySequence> &keys)
{
    IEAddress1->setMenuShortcuts(keys);
}

void BrowserPane::ToolButton19Click()
{
    platform::runCommand([this] { m_engine->goBack(); }, this);
}

void BrowserPane::ToolButton21Click()
{
    platform::runCommand([this] { m_engine->goForward(); }, this);
}

// Go navigates to the box's text; unlike Enter in the box, it leaves the
// typed-address list alone.
void BrowserPane::ToolButton1Click()
{
    m_typedNavigation = false;
    m_engine->navigate(IEAddress1->currentText());
}

void BrowserPane::IEAddress1Chosen(const QString &address)
{
    m_typedNavigation = !isBlankAddress(address);
    m_engine->navigate(address);
}

void BrowserPane::WebBrowser1BeforeNavigate2(const QUrl &url)
{
    showAddress(url.toString());
}

// The page's address also changes without an announced navigation: a link
// within the page, a script's history entry, a redirect. The address just
// announced comes back here when the page commits; showing it again would
// undo what the member has typed in the box since.
void BrowserPane::pageAddressChanged(const QUrl &url)
{
    const QString address = url.toString();
    if (address != StatusBar2->model()->headerData(1, Qt::Horizontal).toString())
        showAddress(address);
}

void BrowserPane::showAddress(const QString &address)
{
    IEAddress1->setEditText(address);
    StatusBar2->model()->setHeaderData(1, Qt::Horizontal, address);
}

void BrowserPane::WebBrowser1ProgressChange(int progress, int progressMax)
{
    ProgressBar1->setValue(clampedBarPosition(progressPosition(progress, progressMax)));
    if (const auto text = progressReadText(progress, progressMax)) {
        m_readText = *text;
        emit readTextChanged(m_readText);
    }
}

void BrowserPane::WebBrowser1LoadFinished(bool ok)
{
    if (!m_typedNavigation)
        return;
    m_typedNavigation = false;
    if (!ok)
        return;
    const QString address = m_engine->url().toString();
    IEAddress1->setEditText(address);
    IEAddress1->addTypedAddress(address);
}

} // namespace browser
