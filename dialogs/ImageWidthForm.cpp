/*
 * Adds a width row to the shared picture dialog and passes its text, along with the common fields,
 * into a sized picture tag.
 */
#include "dialogs/ImageWidthForm.h"

#include "markup/Tags.h"
#include "platform/Cp1251Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

TImageWidthF::TImageWidthF(QWidget *parent)
    : PictureFormBase(QStringLiteral("Рисунок"), QSize(310, 176), parent)
{
    // Runs before the width row is placed because it sets the title width behind fieldLeft(): 310
    // - 6 - 195 = 109, where the initial 187 would give 117.
    placeCommonRows(8, 32, 56, 195, 108, 140);

    addLabel(QStringLiteral("Ширина:"), 80);
    EditW = new QLineEdit(QStringLiteral("64"), this);
    EditW->setObjectName(QStringLiteral("EditW"));
    EditW->setGeometry(fieldLeft(), 80, 41, 21);
    // Nothing ever enables it, so the width is always 64.
    EditW->setEnabled(false);
    auto *pixels = new QLabel(QStringLiteral("пикселей"), this);
    pixels->setGeometry(fieldLeft() + 41 + 6, 80, 80, 21);

    // EditW takes its place right after the id, though Tab skips it while it is disabled.
    chainTabOrder(EditW, nullptr);
}

QString TImageWidthF::composeTag() const
{
    using platform::toCp1251;
    return platform::fromCp1251(markup::MakeSizedPictureTag(toCp1251(ComboBox2->currentText()), toCp1251(EditID->text()),
                                                            toCp1251(EditW->text()), toCp1251(Edit1->text()),
                                                            CheckBox2->isChecked()));
}
