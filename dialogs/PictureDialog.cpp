/*
 * Runs the picture dialogs: a base class makes the shared controls and handles opening, OK and
 * cancelling, and a derived class sets the layout and composes the tag. The base constructor
 * leaves the controls unplaced, so a derived constructor has to call placeCommonRows and then
 * chainTabOrder. OK asks the derived class for its tag, emits it through insertTag and closes;
 * cancelling emits nothing.
 */
#include "dialogs/PictureDialog.h"

#include "dialogs/KeyboardAccess.h"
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

PictureDialogBase::PictureDialogBase(const QString &caption, QSize clientSize, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Has to come before any row is placed, since fieldLeft and the button positions are worked
    // out from width().
    setFixedSize(clientSize);

    m_idEdit = new QLineEdit(this);
    m_idEdit->setObjectName(QStringLiteral("idEdit"));

    m_formatBox = new QComboBox(this);
    m_formatBox->setObjectName(QStringLiteral("formatBox"));
    // Must precede the completer call below: a combo box has a completer only while it is
    // editable.
    m_formatBox->setEditable(true);
    m_formatBox->addItems({QStringLiteral("gif"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
                           QStringLiteral("png")});
    // Index 2 is "jpg", counting from 0 in the list just added; reordering the items changes the
    // default format.
    m_formatBox->setCurrentIndex(2);
    // Whatever is typed is the format: Enter must not add it to the list, and
    // leaving the field must not swap "JPG" for the list's "jpg".
    m_formatBox->setInsertPolicy(QComboBox::NoInsert);
    m_formatBox->completer()->setCaseSensitivity(Qt::CaseSensitive);
    dialogs::enterTakesShownText(m_formatBox);

    m_titleEdit = new QLineEdit(this);
    m_titleEdit->setObjectName(QStringLiteral("titleEdit"));
    // The selection may be longer than QLineEdit's default limit; cutting it
    // would make the tag replace text that it no longer holds.
    m_titleEdit->setMaxLength(std::numeric_limits<int>::max());

    m_originalSizeBox = new QCheckBox(QStringLiteral("Оригинальный размер"), this);
    m_originalSizeBox->setObjectName(QStringLiteral("originalSizeBox"));

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    m_idEdit->setFocus();

    connect(m_okButton, &QPushButton::clicked, this, &PictureDialogBase::insertAndClose);
    connect(m_cancelButton, &QPushButton::clicked, this, &PictureDialogBase::cancel);
}

QLabel *PictureDialogBase::addLabel(const QString &text, int y)
{
    auto *label = new QLabel(text, this);
    // Starting at 8 with this width, the label ends 3 pixels short of the fields. In a dialog 304
    // wide with a 187 title, fieldLeft is 304 - 6 - 187 = 111, so the label is 100 wide and ends
    // at 108.
    label->setGeometry(8, y, fieldLeft() - 11, 21);
    return label;
}

void PictureDialogBase::placeCommonRows(int idY, int formatY, int titleY, int titleWidth, int checkY, int buttonsY)
{
    // Stored first because fieldLeft, used here and inside addLabel, subtracts it from the width.
    m_titleWidth = titleWidth;
    const int x = fieldLeft();

    QLabel *idLabel = addLabel(QStringLiteral("ID картинки:"), idY);
    dialogs::labelField(idLabel, m_idEdit);
    // Changing a copy of the label's font keeps its family and size and alters only the weight.
    QFont bold = idLabel->font();
    bold.setBold(true);
    idLabel->setFont(bold);
    m_idEdit->setGeometry(x, idY, 59, 21);

    dialogs::labelField(addLabel(QStringLiteral("Формат рисунка:"), formatY), m_formatBox);
    m_formatBox->setGeometry(x, formatY, 59, 21);

    dialogs::labelField(addLabel(QStringLiteral("Название:"), titleY), m_titleEdit);
    m_titleEdit->setGeometry(x, titleY, titleWidth, 21);

    m_originalSizeBox->setGeometry(x, checkY, titleWidth, 17);

    const int centre = width() / 2;
    // The buttons stand 4 pixels either side of the middle. For a width of 304 the centre is 152,
    // so OK spans 73 to 148 and the other button starts at 156.
    m_okButton->setGeometry(centre - 4 - 75, buttonsY, 75, 25);
    m_cancelButton->setGeometry(centre + 4, buttonsY, 75, 25);
}

void PictureDialogBase::chainTabOrder(QWidget *afterId, QWidget *last)
{
    QList<QWidget *> stops{m_idEdit};
    // A null argument adds no stop, so its neighbours are chained directly to each other.
    if (afterId)
        stops << afterId;
    stops << m_originalSizeBox << m_okButton << m_cancelButton << m_titleEdit << m_formatBox;
    if (last)
        stops << last;
    dialogs::chainTabStops(stops);
}

void PictureDialogBase::openFor(const QString &selectedTitle)
{
    m_titleEdit->setText(selectedTitle);
    // The focus goes to the id, not to the title just filled in; an id left from the last opening
    // is selected, so typing replaces it.
    dialogs::focusOnOpening(m_idEdit);
    exec();
}

void PictureDialogBase::keyPressEvent(QKeyEvent *event)
{
    // Esc is not bound: it neither cancels nor closes.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

void PictureDialogBase::insertAndClose()
{
    // Calls the derived class's composeTag, so one OK handler serves every picture dialog.
    emit insertTag(composeTag());
    accept();
}

void PictureDialogBase::cancel()
{
    reject();
}

PictureDialog::PictureDialog(QWidget *parent)
    : PictureDialogBase(QStringLiteral("Рисунок"), QSize(304, 151), parent)
{
    placeCommonRows(8, 32, 56, 187, 84, 114);
    chainTabOrder(nullptr, nullptr);
}

QString PictureDialog::composeTag() const
{
    using platform::toCp1251;
    // currentText gives the text in the entry line, so a format that is not in the list goes into
    // the tag as typed.
    return platform::fromCp1251(markup::MakePictureTag(toCp1251(m_formatBox->currentText()), toCp1251(m_idEdit->text()),
                                                       toCp1251(m_titleEdit->text()), m_originalSizeBox->isChecked()));
}
