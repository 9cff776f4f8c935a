/*
 * Runs the picture dialogs: a shared base creates the id, format, title and size controls, and the
 * subclass constructor then places them and chains the tab stops. Opening fills the title and
 * blocks in a modal loop; OK asks the subclass for the tag, emits it as a signal and closes, while
 * the cancel button closes without emitting. The widgets live as long as the dialog, so entries
 * other than the title carry over to the next opening.
 */
#include "dialogs/ImageForm.h"

#include "markup/Tags.h"
#include "platform/Cp1251Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

PictureFormBase::PictureFormBase(const QString &caption, QSize clientSize, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(clientSize);

    EditID = new QLineEdit(this);
    EditID->setObjectName(QStringLiteral("EditID"));

    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    ComboBox2->addItems({QStringLiteral("gif"), QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("png")});
    // Index 2 is "jpg", the third entry added above.
    ComboBox2->setCurrentIndex(2);
    // Whatever is typed is the format: Enter must not add it to the list, and
    // leaving the field must not swap "JPG" for the list's "jpg".
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    // The completer comes with the entry line, so the combo box has to be made editable before
    // this call.
    ComboBox2->completer()->setCaseSensitivity(Qt::CaseSensitive);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The selection may be longer than QLineEdit's default limit; cutting it
    // would make the tag replace text that it no longer holds.
    Edit1->setMaxLength(std::numeric_limits<int>::max());

    CheckBox2 = new QCheckBox(QStringLiteral("Оригинальный размер"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    EditID->setFocus();

    connect(Button1, &QPushButton::clicked, this, &PictureFormBase::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &PictureFormBase::Button2Click);
}

// The width leaves 3 pixels before the fields: with fieldLeft() at 111 the label is 100 wide and
// spans 8 to 108.
QLabel *PictureFormBase::addLabel(const QString &text, int y)
{
    auto *label = new QLabel(text, this);
    label->setGeometry(8, y, fieldLeft() - 11, 21);
    return label;
}

void PictureFormBase::placeCommonRows(int idY, int formatY, int titleY, int titleWidth, int checkY, int buttonsY)
{
    // Has to be stored first, since fieldLeft(), and through it addLabel(), subtracts it from the
    // dialog width. A 304-pixel dialog with a 187-pixel title starts its fields at 304 - 6 - 187 =
    // 111.
    m_titleWidth = titleWidth;
    const int x = fieldLeft();

    QLabel *idLabel = addLabel(QStringLiteral("ID картинки:"), idY);
    QFont bold = idLabel->font();
    bold.setBold(true);
    idLabel->setFont(bold);
    EditID->setGeometry(x, idY, 59, 21);

    addLabel(QStringLiteral("Формат рисунка:"), formatY);
    ComboBox2->setGeometry(x, formatY, 59, 21);

    addLabel(QStringLiteral("Название:"), titleY);
    Edit1->setGeometry(x, titleY, titleWidth, 21);

    CheckBox2->setGeometry(x, checkY, titleWidth, 17);

    // The buttons sit 8 pixels apart around the middle: at width 304 the centre is 152, so they
    // start at 73 and 156.
    const int centre = width() / 2;
    Button1->setGeometry(centre - 4 - 75, buttonsY, 75, 25);
    Button2->setGeometry(centre + 4, buttonsY, 75, 25);
}

void PictureFormBase::chainTabOrder(QWidget *afterId, QWidget *last)
{
    QList<QWidget *> chain{EditID};
    if (afterId)
        chain << afterId;
    chain << CheckBox2 << Button1 << Button2 << Edit1 << ComboBox2;
    if (last)
        chain << last;
    // Each call only puts the second widget after the first, so the pairs must run from the front
    // of the chain to its end.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void PictureFormBase::openFor(const QString &selectedTitle)
{
    Edit1->setText(selectedTitle);
    exec();
}

void PictureFormBase::keyPressEvent(QKeyEvent *event)
{
    // Esc is not bound: it neither cancels nor closes.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

void PictureFormBase::Button1Click()
{
    // composeTag() is virtual, so the concrete dialog builds the tag. Directly connected slots run
    // here, before accept() ends the exec() in openFor().
    emit insertTag(composeTag());
    accept();
}

void PictureFormBase::Button2Click()
{
    reject();
}

TImageF::TImageF(QWidget *parent)
    : PictureFormBase(QStringLiteral("Рисунок"), QSize(304, 151), parent)
{
    placeCommonRows(8, 32, 56, 187, 84, 114);
    chainTabOrder(nullptr, nullptr);
}

QString TImageF::composeTag() const
{
    using platform::toCp1251;
    return platform::fromCp1251(markup::MakePictureTag(toCp1251(ComboBox2->currentText()), toCp1251(EditID->text()),
                                                       toCp1251(Edit1->text()), CheckBox2->isChecked()));
}
