#include "dialogs/FinishForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

TFinishF::TFinishF(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Преобразование"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(351, 112);

    Label1 = new QLabel(QStringLiteral("Готовый текст:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(15, 6, 321, 16);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(15, 24, 321, 21);
    // 31 lines of up to 4096 characters exceed QLineEdit's default limit of
    // 32767; the whole page has to reach the clipboard.
    Edit1->setMaxLength(std::numeric_limits<int>::max());

    Label2 = new QLabel(QStringLiteral("Нажмите \"OK\" для копирования текста"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(15, 50, 321, 16);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(138, 76, 75, 25);
    Button1->setDefault(true);

    setTabOrder(Edit1, Button1);
    Edit1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TFinishF::Button1Click);
}

void TFinishF::showResult(const QString &text)
{
    Edit1->setText(text);
    exec();
}

void TFinishF::keyPressEvent(QKeyEvent *event)
{
    // Esc is not bound: it neither cancels nor closes.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

void TFinishF::Button1Click()
{
    Edit1->selectAll();
    // An empty field has nothing to copy; the clipboard keeps what it held.
    if (!Edit1->text().isEmpty())
        QGuiApplication::clipboard()->setText(Edit1->text());
    accept();
}
