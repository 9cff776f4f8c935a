#include "dialogs/SizedPictureDialog.h"

#include "dialogs/KeyboardAccess.h"
#include "markup/Tags.h"
#include "platform/Cp1251Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

SizedPictureDialog::SizedPictureDialog(QWidget *parent)
    : PictureDialogBase(QStringLiteral("Рисунок"), QSize(310, 176), parent)
{
    placeCommonRows(8, 32, 56, 195, 108, 140);

    QLabel *widthLabel = addLabel(QStringLiteral("Ширина:"), 80);
    m_widthEdit = new QLineEdit(QStringLiteral("64"), this);
    m_widthEdit->setObjectName(QStringLiteral("widthEdit"));
    m_widthEdit->setGeometry(fieldLeft(), 80, 41, 21);
    // Nothing ever enables it, so the width is always 64.
    m_widthEdit->setEnabled(false);
    auto *pixels = new QLabel(QStringLiteral("пикселей"), this);
    pixels->setGeometry(fieldLeft() + 41 + 6, 80, 80, 21);

    dialogs::labelField(widthLabel, m_widthEdit);
    // The disabled width stands after the id and is passed over.
    chainTabOrder(m_widthEdit, nullptr);
}

QString SizedPictureDialog::composeTag() const
{
    using platform::toCp1251;
    return platform::fromCp1251(markup::MakeSizedPictureTag(toCp1251(m_formatBox->currentText()),
                                                            toCp1251(m_idEdit->text()), toCp1251(m_widthEdit->text()),
                                                            toCp1251(m_titleEdit->text()),
                                                            m_originalSizeBox->isChecked()));
}
