#pragma once

#include "dialogs/ImageForm.h"

// "Рисунок-ссылка": a picture that is a link.
class TImageLinkF : public PictureFormBase
{
    Q_OBJECT

public:
    explicit TImageLinkF(QWidget *parent = nullptr);
    QString composeTag() const override;

private:
    QLineEdit *Edit2 = nullptr;
};
