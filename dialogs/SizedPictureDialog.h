#pragma once

#include "dialogs/PictureDialog.h"

// "Рисунок" with a width: the picture tag with a width, which is always 64.
class SizedPictureDialog : public PictureDialogBase
{
    Q_OBJECT

public:
    explicit SizedPictureDialog(QWidget *parent = nullptr);
    QString composeTag() const override;

private:
    QLineEdit *m_widthEdit = nullptr;
};
