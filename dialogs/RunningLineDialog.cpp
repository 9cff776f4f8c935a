#include "dialogs/RunningLineDialog.h"

#include "dialogs/ColorDropDown.h"
#include "dialogs/KeyboardAccess.h"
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
    dialogs::enterTakesShownText(combo);
    return combo;
}

} // namespace

RunningLineDialog::RunningLineDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Бегущая строка"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(256, 190);

    constexpr int fieldX = 159;
    auto addLabel = [this](const QString &text, int y) {
        auto *label = new QLabel(text, this);
        label->setGeometry(8, y, 148, 21);
        return label;
    };

    QLabel *textLabel = addLabel(QStringLiteral("Текст:"), 8);
    m_textEdit = new QLineEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    m_textEdit->setGeometry(71, 8, 177, 21);
    // The selection may be longer than QLineEdit's default limit; cutting it
    // would make the tag replace text that it no longer holds.
    m_textEdit->setMaxLength(std::numeric_limits<int>::max());

    QLabel *kindLabel = addLabel(QStringLiteral("Тип бегущей строки:"), 32);
    m_kindBox = makeFreeTextCombo(this, QStringLiteral("kindBox"),
                                  {QStringLiteral("Alternate"), QStringLiteral("Scroll"), QStringLiteral("Slide")}, 1);
    m_kindBox->setGeometry(fieldX, 32, 89, 21);

    QLabel *textColorLabel = addLabel(QStringLiteral("Цвет текста:"), 56);
    m_textColorBox = new ColorDropDown(this);
    m_textColorBox->setObjectName(QStringLiteral("textColorBox"));
    m_textColorBox->setGeometry(fieldX, 56, 89, 21);

    QLabel *backgroundColorLabel = addLabel(QStringLiteral("Цвет фона:"), 80);
    m_backgroundColorBox = new ColorDropDown(this);
    m_backgroundColorBox->setObjectName(QStringLiteral("backgroundColorBox"));
    m_backgroundColorBox->setGeometry(fieldX, 80, 89, 21);
    m_backgroundColorBox->setColor(markup::Rgb{255, 255, 255});

    QLabel *positionLabel = addLabel(QStringLiteral("Направление:"), 104);
    m_positionBox = makeFreeTextCombo(this, QStringLiteral("positionBox"),
                                      {QStringLiteral("left"), QStringLiteral("right")}, 0);
    m_positionBox->setGeometry(fieldX, 104, 89, 21);

    QLabel *loopLabel = addLabel(QStringLiteral("Продолжительность:"), 128);
    m_loopEdit = new QLineEdit(QStringLiteral("100"), this);
    m_loopEdit->setObjectName(QStringLiteral("loopEdit"));
    m_loopEdit->setGeometry(fieldX, 128, 89, 21);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(49, 158, 75, 25);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setGeometry(132, 158, 75, 25);

    dialogs::labelField(textLabel, m_textEdit);
    dialogs::labelField(kindLabel, m_kindBox);
    dialogs::labelField(textColorLabel, m_textColorBox);
    dialogs::labelField(backgroundColorLabel, m_backgroundColorBox);
    dialogs::labelField(positionLabel, m_positionBox);
    dialogs::labelField(loopLabel, m_loopEdit);
    // The duration comes second and "Отмена" before OK, whatever their places.
    dialogs::chainTabStops({m_textEdit, m_loopEdit, m_kindBox, m_positionBox, m_textColorBox, m_backgroundColorBox,
                            m_cancelButton, m_okButton});
    m_textEdit->setFocus();

    // The strings follow every colour choice at once instead of being polled.
    connect(m_textColorBox, &ColorDropDown::colorChanged, this, &RunningLineDialog::updateColorStrings);
    connect(m_backgroundColorBox, &ColorDropDown::colorChanged, this, &RunningLineDialog::updateColorStrings);
    connect(m_okButton, &QPushButton::clicked, this, &RunningLineDialog::insertAndClose);
    connect(m_cancelButton, &QPushButton::clicked, this, &RunningLineDialog::cancel);
    updateColorStrings();
}

void RunningLineDialog::openFor(const QString &selectedText)
{
    m_textEdit->setText(selectedText);
    dialogs::focusOnOpening(m_textEdit);
    exec();
}

QString RunningLineDialog::composeTag() const
{
    using platform::toCp1251;
    // The background colour is the second argument and the text colour the fifth. Both are plain
    // strings, so swapping them would compile and silently exchange the colours.
    return platform::fromCp1251(markup::MakeRunningLineTag(
        toCp1251(m_kindBox->currentText()), toCp1251(m_backgroundColorString), toCp1251(m_positionBox->currentText()),
        toCp1251(m_loopEdit->text()), toCp1251(m_textColorString), toCp1251(m_textEdit->text())));
}

void RunningLineDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc is not bound: it neither cancels nor closes.
    if (event->matches(QKeySequence::Cancel))
        return;
    // Other keys still need the base class, which lets Enter press the default OK button.
    QDialog::keyPressEvent(event);
}

void RunningLineDialog::changeEvent(QEvent *event)
{
    // A system colour stands for the palette's current value, so a palette
    // change has to reach the strings as well.
    const bool paletteChanged = event->type() == QEvent::PaletteChange
                             || event->type() == QEvent::ApplicationPaletteChange;
    if (paletteChanged && m_textColorBox && m_backgroundColorBox)
        updateColorStrings();
    QDialog::changeEvent(event);
}

void RunningLineDialog::updateColorStrings()
{
    m_textColorString = QString::fromStdString(markup::ColorToHtml(m_textColorBox->color(),
                                                                   &ColorDropDown::resolveSystemColor));
    m_backgroundColorString = QString::fromStdString(markup::ColorToHtml(m_backgroundColorBox->color(),
                                                                         &ColorDropDown::resolveSystemColor));
}

void RunningLineDialog::insertAndClose()
{
    // The tag is sent while the dialog is still open; slots connected directly have finished
    // before accept() ends exec().
    emit insertTag(composeTag());
    accept();
}

// Nothing is reset here, so edits made before cancelling are still in the fields at the next
// opening, except the text.
void RunningLineDialog::cancel()
{
    reject();
}
