#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Преобразование": shows the page joined into one line; OK copies it to the
// clipboard.
class ConversionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ConversionDialog(QWidget *parent = nullptr);

    // Replaces the field's text with `text` and shows the dialog modally.
    void showResult(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void copyAndClose();

    QLabel *m_resultCaption = nullptr;
    QLineEdit *m_resultEdit = nullptr;
    QLabel *m_hintLabel = nullptr;
    QPushButton *m_okButton = nullptr;
};
