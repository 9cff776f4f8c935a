#include "dialogs/RunLineForm.h"

#include "dialogs/ColorDropDown.h"
#include "markup/Tags.h"
#include "platform/Cp1251Text.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace {

// A list with an editable entry line whose text is taken exactly as shown.
QComboBox *makeFreeTextCombo(QWidget *parent, const QString &name, const QStringList &items, int current)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->addItems(items);
    combo->setCurrentIndex(current);
    // Enter must not add the typed text to the list, and leaving the field
    // must not replace "scroll" with the list's "Scroll".
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    return combo;
}

} // namespace

TRunLineF::TRunLineF(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Бегущая строка"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(256, 190);

    constexpr int fieldX = 159;
    auto addLabel = [this](const QString &text, int y) {
        auto *label = new QLabel(text, this);
        label->setGeometry(8, y, 148, 21);
    };

    addLabel(QStringLiteral("Текст:"), 8);
    EditText = new QLineEdit(this);
    EditText->setObjectName(QStringLiteral("EditText"));
    EditText->setGeometry(71, 8, 177, 21);
    // The selection may be longer than QLineEdit's default limit; cutting it
    // would make the tag replace text that it no longer holds.
    EditText->setMaxLength(std::numeric_limits<int>::max());

    addLabel(QStringLiteral("Тип бегущей строки:"), 32);
    ComboBoxType = makeFreeTextCombo(this, QStringLiteral("ComboBoxType"),
                                     {QStringLiteral("Alternate"), QStringLiteral("Scroll"), QStringLiteral("Slide")}, 1);
    ComboBoxType->setGeometry(fieldX, 32, 89, 21);

    addLabel(QStringLiteral("Цвет текста:"), 56);
    ColText = new ColorDropDown(this);
    ColText->setObjectName(QStringLiteral("ColText"));
    ColText->setGeometry(fieldX, 56, 89, 21);

    addLabel(QStringLiteral("Цвет фона:"), 80);
    ColBg = new ColorDropDown(this);
    ColBg->setObjectName(QStringLiteral("ColBg"));
    ColBg->setGeometry(fieldX, 80, 89, 21);
    ColBg->setColor(markup::Rgb{255, 255, 255});

    addLabel(QStringLiteral("Направление:"), 104);
    ComboBoxPosition = makeFreeTextCombo(this, QStringLiteral("ComboBoxPosition"),
                                         {QStringLiteral("left"), QStringLiteral("right")}, 0);
    ComboBoxPosition->setGeometry(fieldX, 104, 89, 21);

    addLabel(QStringLiteral("Продолжительность:"), 128);
    EditLoop = new QLineEdit(QStringLiteral("100"), this);
    EditLoop->setObjectName(QStringLiteral("EditLoop"));
    EditLoop->setGeometry(fieldX, 128, 89, 21);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(49, 158, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(132, 158, 75, 25);

    setTabOrder(EditText, EditLoop);
    setTabOrder(EditLoop, ComboBoxType);
    setTabOrder(ComboBoxType, ComboBoxPosition);
    setTabOrder(ComboBoxPosition, ColText);
    setTabOrder(ColText, ColBg);
    setTabOrder(ColBg, Button2);
    setTabOrder(Button2, Button1);
    EditText->setFocus();

    // The strings follow every colour choice at once instead of being polled.
    connect(ColText, &ColorDropDown::colorChanged, this, &TRunLineF::updateColorStrings);
    connect(ColBg, &ColorDropDown::colorChanged, this, &TRunLineF::updateColorStrings);
    connect(Button1, &QPushButton::clicked, this, &TRunLineF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TRunLineF::Button2Click);
    updateColorStrings();
}

void TRunLineF::openFor(const QString &selectedText)
{
    EditText->setText(selectedText);
    exec();
}

QString TRunLineF::composeTag() const
{
    using platform::toCp1251;
    return platform::fromCp1251(markup::MakeRunningLineTag(
        toCp1251(ComboBoxType->currentText()), toCp1251(RGBToHTML2), toCp1251(ComboBoxPosition->currentText()),
        toCp1251(EditLoop->text()), toCp1251(RGBToHTML1), toCp1251(EditText->text())));
}

void TRunLineF::keyPressEvent(QKeyEvent *event)
{
    // Esc is not bound: it neither cancels nor closes.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

void TRunLineF::changeEvent(QEvent *event)
{
    // A system colour stands for the palette's current value, so a palette
    // change has to reach the strings as well.
    const bool paletteChanged =
        event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
    if (paletteChanged && ColText && ColBg)
        updateColorStrings();
    QDialog::changeEvent(event);
}

void TRunLineF::updateColorStrings()
{
    RGBToHTML1 = QString::fromStdString(markup::ColorToHtml(ColText->color(), &ColorDropDown::resolveSystemColor));
    RGBToHTML2 = QString::fromStdString(markup::ColorToHtml(ColBg->color(), &ColorDropDown::resolveSystemColor));
}

void TRunLineF::Button1Click()
{
    emit insertTag(composeTag());
    accept();
}

void TRunLineF::Button2Click()
{
    reject();
}
