#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Преобразование": shows the page joined into one line; OK copies it to the
// clipboard.
class TFinishF : public QDialog
{
    Q_OBJECT

public:
    explicit TFinishF(QWidget *parent = nullptr);

    // Replaces the field's text with `text` and shows the dialog modally.
    void showResult(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Button1Click();

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Button1 = nullptr;
};
