/*
 * Collects a link text and an address in a modal dialog and delivers the finished link tag through
 * a signal when OK is clicked. Switching between the URL and E-mail buttons overwrites the address
 * with the matching prefix, while the cancel button closes without a signal. Reopening replaces
 * only the text; the address and the selected kind persist for the life of the dialog.
 */
#include "dialogs/LinkForm.h"

#include "markup/Tags.h"
#include "platform/Cp1251Text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

TLinkF::TLinkF(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ссылка"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(302, 136);

    auto *textLabel = new QLabel(QStringLiteral("Текст ссылки:"), this);
    textLabel->setGeometry(8, 8, 90, 21);
    EditText = new QLineEdit(this);
    EditText->setObjectName(QStringLiteral("EditText"));
    EditText->setGeometry(101, 8, 193, 21);
    // The selection may be longer than QLineEdit's default limit; cutting it
    // would make the tag replace text that it no longer holds.
    EditText->setMaxLength(std::numeric_limits<int>::max());

    RadioButton1 = new QRadioButton(QStringLiteral("URL"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(101, 36, 56, 17);
    // Set while nothing is connected yet, so the handler that writes to EditLink cannot run before
    // that field exists.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("E-mail"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(165, 36, 72, 17);

    auto *linkLabel = new QLabel(QStringLiteral("Адрес:"), this);
    linkLabel->setGeometry(8, 60, 90, 21);
    EditLink = new QLineEdit(QStringLiteral("http://"), this);
    EditLink->setObjectName(QStringLiteral("EditLink"));
    EditLink->setGeometry(101, 60, 193, 21);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(71, 100, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(156, 100, 75, 25);

    // Tab goes from the text straight to the address and only then to the radio buttons, although
    // they sit between the two on screen. The calls run from first to last because each one places
    // its second widget after its first.
    setTabOrder(EditText, EditLink);
    setTabOrder(EditLink, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, Button1);
    setTabOrder(Button1, Button2);
    EditText->setFocus();

    // A prefix is written only when a button becomes checked, never when the
    // checked one is clicked again.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RadioButton1Click();
    });
    // Checking one radio button unchecks its sibling, and both emit toggled; testing `checked`
    // lets only the newly chosen one write its prefix.
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RadioButton2Click();
    });
    connect(Button1, &QPushButton::clicked, this, &TLinkF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TLinkF::Button2Click);
}

void TLinkF::openFor(const QString &selectedText)
{
    // An empty selection clears the text left from the previous opening. The result of exec() is
    // not needed, because the tag travels through insertTag.
    EditText->setText(selectedText);
    exec();
}

QString TLinkF::composeTag() const
{
    // The address is the first argument and the text the second. The fields are read at the moment
    // of the call, so the tag reflects any edits made since opening.
    return platform::fromCp1251(markup::MakeLinkTag(platform::toCp1251(EditLink->text()),
                                                    platform::toCp1251(EditText->text())));
}

void TLinkF::keyPressEvent(QKeyEvent *event)
{
    // Esc is not bound: it neither cancels nor closes.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

void TLinkF::RadioButton1Click()
{
    EditLink->setText(QStringLiteral("http://"));
}

void TLinkF::RadioButton2Click()
{
    EditLink->setText(QStringLiteral("mailto:"));
}

void TLinkF::Button1Click()
{
    // The tag is composed and sent while the dialog is still open; accept() then ends the modal
    // loop started in openFor().
    emit insertTag(composeTag());
    accept();
}

void TLinkF::Button2Click()
{
    reject();
}
