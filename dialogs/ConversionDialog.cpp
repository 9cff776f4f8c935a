#include "dialogs/ConversionDialog.h"

#include "dialogs/KeyboardAccess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

ConversionDialog::ConversionDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Преобразование"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(351, 112);

    m_resultCaption = new QLabel(QStringLiteral("Готовый текст:"), this);
    m_resultCaption->setObjectName(QStringLiteral("resultCaption"));
    m_resultCaption->setGeometry(15, 6, 321, 16);

    m_resultEdit = new QLineEdit(this);
    m_resultEdit->setObjectName(QStringLiteral("resultEdit"));
    m_resultEdit->setGeometry(15, 24, 321, 21);
    // 31 lines of up to 4096 characters exceed QLineEdit's default limit of
    // 32767; the whole page has to reach the clipboard.
    m_resultEdit->setMaxLength(std::numeric_limits<int>::max());

    m_hintLabel = new QLabel(QStringLiteral("Нажмите \"OK\" для копирования текста"), this);
    m_hintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_hintLabel->setGeometry(15, 50, 321, 16);
    m_hintLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(138, 76, 75, 25);
    m_okButton->setDefault(true);

    dialogs::labelField(m_resultCaption, m_resultEdit);
    setTabOrder(m_resultEdit, m_okButton);
    m_resultEdit->setFocus();

    connect(m_okButton, &QPushButton::clicked, this, &ConversionDialog::copyAndClose);
}

void ConversionDialog::showResult(const QString &text)
{
    m_resultEdit->setText(text);
    exec();
}

void ConversionDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc is not bound: it neither cancels nor closes.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

void ConversionDialog::copyAndClose()
{
    m_resultEdit->selectAll();
    // An empty field has nothing to copy; the clipboard keeps what it held.
    if (!m_resultEdit->text().isEmpty())
        QGuiApplication::clipboard()->setText(m_resultEdit->text());
    accept();
}
