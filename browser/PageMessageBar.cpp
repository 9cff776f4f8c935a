/*
 * Words a page's script message and shows it in a strip with two buttons. The pane passes the text
 * from pageMessageText() to showMessage(), which reveals the bar. Clicks only go out as
 * closeClicked and stopClicked: the bar neither hides itself nor drops later messages, so the
 * connected pane has to do both.
 */
#include "browser/PageMessageBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace browser {

namespace {

// A page's message may be of any length; the bar keeps to a few lines.
constexpr qsizetype MessageLength = 300;

QToolButton *barButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

QString pageMessageText(PageDialog kind, const QString &text)
{
    // Line breaks and runs of spaces shrink to single spaces before the length is measured, so a
    // message of nothing but whitespace counts as empty below.
    QString words = text.simplified();
    // A text of 301 characters becomes its first 299 plus the ellipsis, 300 in all; one of exactly
    // 300 stays whole.
    if (words.size() > MessageLength)
        words = words.left(MessageLength - 1) + QChar(0x2026);
    QString head;
    QString tail;
    switch (kind) {
    case PageDialog::Alert:
        head = QStringLiteral("Страница сообщает");
        break;
    case PageDialog::Confirm:
        head = QStringLiteral("Страница просит подтверждения");
        tail = QStringLiteral(" — ей отвечено «Отмена».");
        break;
    case PageDialog::Prompt:
        head = QStringLiteral("Страница просит ввести текст");
        tail = QStringLiteral(" — ей отвечено «Отмена».");
        break;
    }
    // With no words the colon is left out. A question's tail brings its own full stop; an alert
    // has no tail and gets one here.
    if (words.isEmpty())
        return head + (tail.isEmpty() ? QStringLiteral(".") : tail);
    return head + QStringLiteral(": ") + words + tail;
}

PageMessageBar::PageMessageBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pageMessageBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The automatic fill paints with the Window role, so the tooltip colours are copied into the
    // window roles; the label inherits them.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);

    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("pageMessageText"));
    // The page's words are shown as they are, never as markup.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    closeButton = barButton(QStringLiteral("closePageMessage"), QStringLiteral("Закрыть"), this);
    stopButton = barButton(QStringLiteral("stopPageMessages"),
                           QStringLiteral("Больше не показывать сообщения этой страницы"), this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 3, 3);
    row->addWidget(messageLabel, 1);
    row->addWidget(stopButton);
    row->addWidget(closeButton);

    connect(closeButton, &QToolButton::clicked, this, &PageMessageBar::closeClicked);
    connect(stopButton, &QToolButton::clicked, this, &PageMessageBar::stopClicked);
    // An explicit hide keeps the bar from appearing along with its parent, before there is a
    // message.
    hide();
}

void PageMessageBar::showMessage(const QString &text, bool offerStop)
{
    messageLabel->setText(text);
    // Set on every call because the bar is reused: a new page's first message must take away the
    // button left by the last page.
    stopButton->setVisible(offerStop);
    show();
}

} // namespace browser
