#pragma once

#include "dialogs/PictureDialog.h"

// "Рисунок-ссылка": a picture that is a link.
class PictureLinkDialog : public PictureDialogBase
{
    Q_OBJECT

public:
    explicit PictureLinkDialog(QWidget *parent = nullptr);
    QString composeTag() const override;

private:
    QLineEdit *m_addressEdit = nullptr;
};
