#include "dialogs/PictureLinkDialog.h"

#include "dialogs/KeyboardAccess.h"
#include "markup/Tags.h"
#include "platform/Cp1251Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

PictureLinkDialog::PictureLinkDialog(QWidget *parent)
    : PictureDialogBase(QStringLiteral("Рисунок-ссылка"), QSize(304, 174), parent)
{
    placeCommonRows(8, 32, 80, 187, 108, 138);

    QLabel *addressLabel = addLabel(QStringLiteral("Ссылка:"), 56);
    m_addressEdit = new QLineEdit(QStringLiteral("http://"), this);
    m_addressEdit->setObjectName(QStringLiteral("addressEdit"));
    m_addressEdit->setGeometry(fieldLeft(), 56, 187, 21);

    dialogs::labelField(addressLabel, m_addressEdit);
    chainTabOrder(nullptr, m_addressEdit);
}

QString PictureLinkDialog::composeTag() const
{
    using platform::toCp1251;
    return platform::fromCp1251(markup::MakePictureLinkTag(toCp1251(m_addressEdit->text()),
                                                           toCp1251(m_formatBox->currentText()),
                                                           toCp1251(m_idEdit->text()), toCp1251(m_titleEdit->text()),
                                                           m_originalSizeBox->isChecked()));
}
