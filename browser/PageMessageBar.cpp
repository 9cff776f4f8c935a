/*
 * Turns a page's words into one bounded line of text and shows it in a bar that either tells a
 * message or asks a question. m_asking holds which of the two it is, and setAsking() swaps the
 * controls to match. OK, "Отмена", Enter in the field and Esc go through giveAnswer(), which emits
 * answered() at most once for each question shown. The bar stays up after an answer; its owner
 * hides it.
 */
#include "browser/PageMessageBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
    // Tab reaches the button, but a click on it leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QString barWords(const QString &text)
{
    QString words = text.simplified();
    // The ellipsis counts towards the limit: 301 characters become 299 and the ellipsis, while
    // exactly 300 stay whole.
    if (words.size() > MessageLength)
        words = words.left(MessageLength - 1) + QChar(0x2026);
    return words;
}

} // namespace

QString pageQuestionText(PageDialog kind, const QString &text)
{
    const QString words = barWords(text);
    const QString head = kind == PageDialog::Prompt ? QStringLiteral("Страница просит ввести текст")
                                                    : QStringLiteral("Страница просит подтверждения");
    return words.isEmpty() ? head + QStringLiteral(".") : head + QStringLiteral(": ") + words;
}

// The tail carries its own full stop, so a lone one is added only for an alert without words; a
// confirm() with "Удалить?" reads "Страница просит подтверждения: Удалить? — ей отвечено
// «Отмена»."
QString pageMessageText(PageDialog kind, const QString &text)
{
    const QString words = barWords(text);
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
    // The background and the label's text are painted from the Window and WindowText roles, so the
    // tooltip colours are copied into these.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);

    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("pageMessageText"));
    // The page's words are shown as they are, never as markup.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    answerField = new QLineEdit(this);
    answerField->setObjectName(QStringLiteral("pageAnswerField"));
    answerField->setMinimumWidth(160);
    okButton = barButton(QStringLiteral("acceptPageQuestion"), QStringLiteral("OK"), this);
    cancelButton = barButton(QStringLiteral("declinePageQuestion"), QStringLiteral("Отмена"), this);
    closeButton = barButton(QStringLiteral("closePageMessage"), QStringLiteral("Закрыть"), this);
    stopButton = barButton(QStringLiteral("stopPageMessages"),
                           QStringLiteral("Больше не показывать сообщения этой страницы"), this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 3, 3);
    row->addWidget(messageLabel, 1);
    row->addWidget(answerField);
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    row->addWidget(stopButton);
    row->addWidget(closeButton);

    connect(closeButton, &QToolButton::clicked, this, &PageMessageBar::closeClicked);
    connect(stopButton, &QToolButton::clicked, this, &PageMessageBar::stopClicked);
    connect(okButton, &QToolButton::clicked, this, [this] { giveAnswer(true); });
    connect(cancelButton, &QToolButton::clicked, this, [this] { giveAnswer(false); });
    connect(answerField, &QLineEdit::returnPressed, this, [this] { giveAnswer(true); });
    // The explicit hide() keeps the bar out of sight when its parent is shown, until a message or
    // question calls show().
    setAsking(false);
    hide();
}

// A question in the bar is dropped without answered() being emitted, so callers must hold a
// message back while a question waits, as BrowserPane does by checking m_question.
void PageMessageBar::showMessage(const QString &text, bool offerStop)
{
    setAsking(false);
    messageLabel->setText(text);
    stopButton->setVisible(offerStop);
    show();
}

void PageMessageBar::showQuestion(const QString &text, bool withField, const QString &proposal, bool offerStop,
                                  bool takeFocus)
{
    setAsking(true);
    messageLabel->setText(text);
    // Comes after setAsking(true), which shows the field for either kind of question; a confirm()
    // hides it again here.
    answerField->setVisible(withField);
    // Set for a confirm() too, so that text left from an earlier prompt() does not go out with its
    // answer.
    answerField->setText(proposal);
    answerField->selectAll();
    stopButton->setVisible(offerStop);
    show();
    if (takeFocus) {
        if (withField)
            answerField->setFocus();
        else
            okButton->setFocus();
    }
}

void PageMessageBar::setAsking(bool asking)
{
    m_asking = asking;
    answerField->setVisible(asking);
    okButton->setVisible(asking);
    cancelButton->setVisible(asking);
    closeButton->setVisible(!asking);
}

void PageMessageBar::giveAnswer(bool accepted)
{
    if (!m_asking)
        return;
    // Cleared before the signal, so a slot that leads back here finds nothing to answer. Hiding
    // the field keeps its text, which goes out even with a refusal.
    setAsking(false);
    emit answered(accepted, answerField->text());
}

// Esc in the bar's field or on its buttons answers "Отмена".
void PageMessageBar::keyPressEvent(QKeyEvent *event)
{
    if (m_asking && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        giveAnswer(false);
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace browser
