#pragma once

#include <QDialog>

class ColorDropDown;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Бегущая строка": builds the running-line tag.
class RunningLineDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RunningLineDialog(QWidget *parent = nullptr);

    // Puts the editor's selected text into the text field and shows the
    // dialog modally; the other fields keep what they held.
    void openFor(const QString &selectedText);
    // The tag the fields make now.
    QString composeTag() const;

    // The HTML colour strings of the text and background colours.
    QString textColorString() const { return m_textColorString; }
    QString backgroundColorString() const { return m_backgroundColorString; }

signals:
    void insertTag(const QString &tag);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateColorStrings();
    void insertAndClose();
    void cancel();

    QLineEdit *m_textEdit = nullptr;
    QComboBox *m_kindBox = nullptr;
    ColorDropDown *m_textColorBox = nullptr;
    ColorDropDown *m_backgroundColorBox = nullptr;
    QComboBox *m_positionBox = nullptr;
    QLineEdit *m_loopEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    QString m_textColorString = QStringLiteral("000000");
    QString m_backgroundColorString = QStringLiteral("FFFFFF");
};
