/*
 * Adds an address row to the shared picture dialog and builds a tag from the address together with
 * the common fields.
 */
#include "dialogs/ImageLinkForm.h"

#include "markup/Tags.h"
#include "platform/Cp1251Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

TImageLinkF::TImageLinkF(QWidget *parent)
    : PictureFormBase(QStringLiteral("Рисунок-ссылка"), QSize(304, 174), parent)
{
    // The title goes to 80 rather than 56, which leaves the row at 56 free for the address.
    placeCommonRows(8, 32, 80, 187, 108, 138);

    addLabel(QStringLiteral("Ссылка:"), 56);
    Edit2 = new QLineEdit(QStringLiteral("http://"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(fieldLeft(), 56, 187, 21);

    // Edit2 must exist by now: a null `last` would be left out of the chain.
    chainTabOrder(nullptr, Edit2);
}

QString TImageLinkF::composeTag() const
{
    using platform::toCp1251;
    return platform::fromCp1251(markup::MakePictureLinkTag(toCp1251(Edit2->text()), toCp1251(ComboBox2->currentText()),
                                                           toCp1251(EditID->text()), toCp1251(Edit1->text()),
                                                           CheckBox2->isChecked()));
}
