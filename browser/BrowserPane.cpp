#include "browser/BrowserPane.h"

#include "browser/AddressBox.h"
#include "browser/BrowserEngine.h"
#include "browser/PageMessageBar.h"
#include "browser/ProgressRule.h"
#include "platform/ErrorBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace browser {

namespace {

// A page that asks again at once from each answer would have the bar drawn
// for every message; the member sees at most a few a second.
constexpr int PageMessagePace = 200;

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
constexpr SectionSize StatusStripSections[] = {{230, 500}, {470, 1000}};

} // namespace

BrowserPane::BrowserPane(BrowserEngine *engine, TypedAddressHistory *history, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("BrowserPane"));
    engine->setParent(this);
    addressBox = new AddressBox(history);
    addressBox->setObjectName(QStringLiteral("addressBox"));
    createToolBar();

    browserView = engine->view() ? engine->view() : new QWidget;
    browserView->setObjectName(QStringLiteral("browserView"));
    browserView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    createStatusStrip();
    messageBar = new PageMessageBar;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(messageBar);
    layout->addWidget(browserView, 1);
    layout->addWidget(statusStrip);

    connect(backButton, &QToolButton::clicked, this, &BrowserPane::goBack);
    connect(forwardButton, &QToolButton::clicked, this, &BrowserPane::goForward);
    connect(goButton, &QToolButton::clicked, this, &BrowserPane::goToTypedAddress);
    connect(addressBox, &AddressBox::addressChosen, this, &BrowserPane::openChosenAddress);
    connect(engine, &BrowserEngine::beforeNavigate, this, &BrowserPane::showStartingAddress);
    connect(engine, &BrowserEngine::urlChanged, this, &BrowserPane::pageAddressChanged);
    connect(engine, &BrowserEngine::progressChange, this, &BrowserPane::showProgress);
    connect(engine, &BrowserEngine::loadFinished, this, &BrowserPane::rememberTypedAddress);
    connect(engine, &BrowserEngine::titleChanged, addressBox, &AddressBox::setPageTitle);
    connect(engine, &BrowserEngine::pageDialog, this, &BrowserPane::takePageDialog);
    connect(engine, &BrowserEngine::pageQuestionAsked, this, &BrowserPane::takePageQuestion);
    connect(engine, &BrowserEngine::pageQuestionEnded, this, &BrowserPane::endPageQuestion);
    connect(messageBar, &PageMessageBar::answered, this, &BrowserPane::answerPageQuestion);
    connect(engine, &BrowserEngine::loadStarted, this, &BrowserPane::forgetPageMessages);
    connect(messageBar, &PageMessageBar::closeClicked, this, &BrowserPane::closePageMessage);
    connect(messageBar, &PageMessageBar::stopClicked, this, &BrowserPane::stopPageMessages);
    m_pageMessagePace.setSingleShot(true);
    m_pageMessagePace.setInterval(PageMessagePace);
    connect(&m_pageMessagePace, &QTimer::timeout, this, [this] {
        if (isVisible())
            showWaitingPageMessage();
    });
}

void BrowserPane::createToolBar()
{
    toolBar = new QWidget;
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setFixedHeight(29);
    backButton = toolButton(QStringLiteral("backButton"), QStringLiteral("Назад"), QStringLiteral("Назад"), toolBar);
    forwardButton = toolButton(QStringLiteral("forwardButton"), QStringLiteral("Вперед"), QStringLiteral("Вперед"),
                               toolBar);
    goButton = toolButton(QStringLiteral("goButton"), QStringLiteral("Перейти"), QString(), toolBar);

    progressBar = new DesignWidthProgressBar(toolBar);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setMinimumSize(55, 21);
    progressBar->setMaximumSize(210, 21);
    progressBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(toolBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(backButton, 0, Qt::AlignVCenter);
    row->addWidget(forwardButton, 0, Qt::AlignVCenter);
    row->addSpacing(7);
    row->addWidget(addressBox, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(goButton, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(progressBar, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

void BrowserPane::createStatusStrip()
{
    auto *sections = new QStandardItemModel(0, 2, this);
    statusStrip = new QHeaderView(Qt::Horizontal);
    statusStrip->setObjectName(QStringLiteral("statusStrip"));
    statusStrip->setModel(sections);
    statusStrip->setFixedHeight(22);
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    statusStrip->setFont(font);
    statusStrip->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusStrip->setSectionsClickable(false);
    statusStrip->setHighlightSections(false);
    statusStrip->setStretchLastSection(false);
    statusStrip->setSectionResizeMode(QHeaderView::Interactive);
    for (int section = 0; section < 2; ++section) {
        sections->setHeaderData(section, Qt::Horizontal, QString());
        statusStrip->resizeSection(section, StatusStripSections[section].width);
    }
    connect(statusStrip, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const int maximum = StatusStripSections[section].maximum;
        if (size > maximum)
            statusStrip->resizeSection(section, maximum);
    });
}

void BrowserPane::navigate(const QString &address)
{
    m_engine->navigate(address);
}

void BrowserPane::setMenuShortcuts(const QList<QKeySequence> &keys)
{
    addressBox->setMenuShortcuts(keys);
}

void BrowserPane::goBack()
{
    platform::runCommand([this] { m_engine->goBack(); }, this);
}

void BrowserPane::goForward()
{
    platform::runCommand([this] { m_engine->goForward(); }, this);
}

// Go navigates to the box's text; unlike Enter in the box, it leaves the
// typed-address list alone.
void BrowserPane::goToTypedAddress()
{
    m_typedNavigation = false;
    m_engine->navigate(addressBox->currentText());
}

void BrowserPane::openChosenAddress(const QString &address)
{
    m_typedNavigation = !isBlankAddress(address);
    m_engine->navigate(address);
}

void BrowserPane::showStartingAddress(const QUrl &url)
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
    if (address != statusStrip->model()->headerData(1, Qt::Horizontal).toString())
        showAddress(address);
}

void BrowserPane::showAddress(const QString &address)
{
    addressBox->setEditText(address);
    statusStrip->model()->setHeaderData(1, Qt::Horizontal, address);
}

void BrowserPane::showProgress(int progress, int progressMax)
{
    progressBar->setValue(clampedBarPosition(progressPosition(progress, progressMax)));
    if (const auto text = progressReadText(progress, progressMax)) {
        m_readText = *text;
        emit readTextChanged(m_readText);
    }
}

void BrowserPane::rememberTypedAddress(bool ok)
{
    if (!m_typedNavigation)
        return;
    m_typedNavigation = false;
    if (!ok)
        return;
    const QString address = m_engine->url().toString();
    addressBox->setEditText(address);
    addressBox->addTypedAddress(address);
}

void BrowserPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_question)
        showPageQuestion(false);
    else
        showWaitingPageMessage();
}

// Hidden with its window, the pane is closing: the page's question is
// answered "Отмена". Hidden behind another tab, it keeps the question.
void BrowserPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_question && !window()->isVisible())
        m_engine->answerPageQuestion(false);
}

// A hidden pane shows nothing: of what the page says meanwhile, only the
// latest message waits, and shows when the pane does. A shown pane shows the
// latest message at once, unless one has just been shown.
void BrowserPane::takePageDialog(PageDialog kind, const QString &text)
{
    if (m_pageMessagesStopped)
        return;
    ++m_pageDialogs;
    m_waitingMessage = PageMessage{kind, text, QString()};
    if (isVisible() && !m_pageMessagePace.isActive())
        showWaitingPageMessage();
}

// A question is asked at once, as the page waits on it; a question from a
// page whose messages the member stopped is declined without a word.
void BrowserPane::takePageQuestion(PageDialog kind, const QString &text, const QString &proposal)
{
    if (m_pageMessagesStopped) {
        m_engine->answerPageQuestion(false);
        return;
    }
    ++m_pageDialogs;
    m_question = PageMessage{kind, text, proposal};
    if (isVisible()) {
        // The member who was in the page answers from the keyboard.
        QWidget *focus = QApplication::focusWidget();
        showPageQuestion(focus && (focus == browserView || browserView->isAncestorOf(focus)));
    }
}

void BrowserPane::showPageQuestion(bool takeFocus)
{
    messageBar->showQuestion(pageQuestionText(m_question->kind, m_question->text),
                             m_question->kind == PageDialog::Prompt, m_question->proposal, m_pageDialogs >= 2,
                             takeFocus);
}

void BrowserPane::answerPageQuestion(bool accepted, const QString &text)
{
    m_engine->answerPageQuestion(accepted, text);
}

void BrowserPane::endPageQuestion()
{
    if (!m_question)
        return;
    m_question.reset();
    closePageMessage();
    if (isVisible())
        showWaitingPageMessage();
}

// From the second message of a page on, the member may stop its messages.
void BrowserPane::showWaitingPageMessage()
{
    if (!m_waitingMessage || m_question)
        return;
    messageBar->showMessage(pageMessageText(m_waitingMessage->kind, m_waitingMessage->text), m_pageDialogs >= 2);
    m_waitingMessage.reset();
    m_pageMessagePace.start();
}

void BrowserPane::closePageMessage()
{
    // Focus that the member moved into the bar with Tab stays in the page.
    if (messageBar->isAncestorOf(QApplication::focusWidget()))
        browserView->setFocus();
    messageBar->hide();
}

void BrowserPane::stopPageMessages()
{
    m_pageMessagesStopped = true;
    m_waitingMessage.reset();
    closePageMessage();
    if (m_question)
        m_engine->answerPageQuestion(false);
}

// Messages belong to the page that gave them; the next page starts afresh,
// and may speak again even when the member stopped the last one.
void BrowserPane::forgetPageMessages()
{
    m_pageDialogs = 0;
    m_pageMessagesStopped = false;
    m_waitingMessage.reset();
    if (m_question)
        m_engine->answerPageQuestion(false);
    m_question.reset();
    closePageMessage();
}

} // namespace browser
