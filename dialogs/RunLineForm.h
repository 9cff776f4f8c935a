#pragma once

#include <QDialog>

class ColorDropDown;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Бегущая строка": builds the running-line tag.
class TRunLineF : public QDialog
{
    Q_OBJECT

public:
    explicit TRunLineF(QWidget *parent = nullptr);

    // Puts the editor's selected text into the text field and shows the
    // dialog modally; the other fields keep what they held.
    void openFor(const QString &selectedText);
    // The tag the fields make now.
    QString composeTag() const;

    // The HTML colour strings of the text and background colours.
    QString textColorString() const { return RGBToHTML1; }
    QString backgroundColorString() const { return RGBToHTML2; }

signals:
    void insertTag(const QString &tag);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateColorStrings();
    void Button1Click();
    void Button2Click();

    QLineEdit *EditText = nullptr;
    QComboBox *ComboBoxType = nullptr;
    ColorDropDown *ColText = nullptr;
    ColorDropDown *ColBg = nullptr;
    QComboBox *ComboBoxPosition = nullptr;
    QLineEdit *EditLoop = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    QString RGBToHTML1 = QStringLiteral("000000");
    QString RGBToHTML2 = QStringLiteral("FFFFFF");
};
