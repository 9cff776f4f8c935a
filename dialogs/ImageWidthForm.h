#pragma once

#include "dialogs/ImageForm.h"

// "Рисунок" with a width: the picture tag with a width, which is always 64.
class TImageWidthF : public PictureFormBase
{
    Q_OBJECT

public:
    explicit TImageWidthF(QWidget *parent = nullptr);
    QString composeTag() const override;

private:
    QLineEdit *EditW = nullptr;
};
