/*
 * Runs a fixed-size modal dialog that turns a link text and an address into a tag. openFor fills
 * in the text and blocks in exec until a button closes the dialog. OK composes the tag from what
 * the fields hold at that moment and hands it out through the insertTag signal; cancelling emits
 * nothing. The radio buttons only rewrite the address field and play no part in composing the tag.
 */
#include "dialogs/LinkDialog.h"

#include "dialogs/KeyboardAccess.h"
#include "markup/Tags.h"
#include "platform/Cp1251Text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

LinkDialog::LinkDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ссылка"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(302, 136);

    auto *textLabel = new QLabel(QStringLiteral("Текст ссылки:"), this);
    textLabel->setGeometry(8, 8, 90, 21);
    m_textEdit = new QLineEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    m_textEdit->setGeometry(101, 8, 193, 21);
    // The selection may be longer than QLineEdit's default limit; cutting it
    // would make the tag replace text that it no longer holds.
    m_textEdit->setMaxLength(std::numeric_limits<int>::max());

    m_urlButton = new QRadioButton(QStringLiteral("URL"), this);
    m_urlButton->setObjectName(QStringLiteral("urlButton"));
    m_urlButton->setGeometry(101, 36, 56, 17);
    m_urlButton->setChecked(true);
    m_mailButton = new QRadioButton(QStringLiteral("E-mail"), this);
    m_mailButton->setObjectName(QStringLiteral("mailButton"));
    m_mailButton->setGeometry(165, 36, 72, 17);

    auto *linkLabel = new QLabel(QStringLiteral("Адрес:"), this);
    linkLabel->setGeometry(8, 60, 90, 21);
    m_addressEdit = new QLineEdit(QStringLiteral("http://"), this);
    m_addressEdit->setObjectName(QStringLiteral("addressEdit"));
    m_addressEdit->setGeometry(101, 60, 193, 21);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(71, 100, 75, 25);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setGeometry(156, 100, 75, 25);

    dialogs::labelField(textLabel, m_textEdit);
    dialogs::labelField(linkLabel, m_addressEdit);
    // The address comes straight after the text, although the radio buttons
    // stand between them.
    dialogs::chainTabStops({m_textEdit, m_addressEdit, m_urlButton, m_mailButton, m_okButton, m_cancelButton});
    m_textEdit->setFocus();

    // A prefix is written only when a button becomes checked, never when the
    // checked one is clicked again.
    connect(m_urlButton, &QRadioButton::toggled, this, [this](bool checked) {
        // Switching buttons fires toggled on both, with false on the one that loses the check.
        // Without this test both prefixes would be written and the later one would win.
        if (checked)
            chooseUrl();
    });
    connect(m_mailButton, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            chooseMail();
    });
    connect(m_okButton, &QPushButton::clicked, this, &LinkDialog::insertAndClose);
    connect(m_cancelButton, &QPushButton::clicked, this, &LinkDialog::cancel);
}

void LinkDialog::openFor(const QString &selectedText)
{
    // The text goes in before the focus call, because that call selects what the field holds at
    // the time.
    m_textEdit->setText(selectedText);
    dialogs::focusOnOpening(m_textEdit);
    exec();
}

QString LinkDialog::composeTag() const
{
    // The address is the first argument and the text the second, the reverse of their order on
    // screen.
    return platform::fromCp1251(markup::MakeLinkTag(platform::toCp1251(m_addressEdit->text()),
                                                    platform::toCp1251(m_textEdit->text())));
}

void LinkDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc is not bound: it neither cancels nor closes.
    if (event->matches(QKeySequence::Cancel))
        return;
    // Other keys need QDialog's handling, which makes Enter press the default button.
    QDialog::keyPressEvent(event);
}

void LinkDialog::chooseUrl()
{
    m_addressEdit->setText(QStringLiteral("http://"));
}

void LinkDialog::chooseMail()
{
    m_addressEdit->setText(QStringLiteral("mailto:"));
}

void LinkDialog::insertAndClose()
{
    // Emitted before accept, so directly connected slots run while exec has not yet returned.
    emit insertTag(composeTag());
    accept();
}

void LinkDialog::cancel()
{
    reject();
}
