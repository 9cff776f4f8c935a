#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

// "Ссылка": builds the link tag from a link text and an address.
class TLinkF : public QDialog
{
    Q_OBJECT

public:
    explicit TLinkF(QWidget *parent = nullptr);

    // Puts the editor's selected text into the link text field and shows the
    // dialog modally; the other fields keep what they held.
    void openFor(const QString &selectedText);
    // The tag the fields make now.
    QString composeTag() const;

signals:
    void insertTag(const QString &tag);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();
    void Button2Click();

    QLineEdit *EditText = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QLineEdit *EditLink = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
};
