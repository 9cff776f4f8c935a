#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

// "Ссылка": builds the link tag from a link text and an address.
class LinkDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LinkDialog(QWidget *parent = nullptr);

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
    void chooseUrl();
    void chooseMail();
    void insertAndClose();
    void cancel();

    QLineEdit *m_textEdit = nullptr;
    QRadioButton *m_urlButton = nullptr;
    QRadioButton *m_mailButton = nullptr;
    QLineEdit *m_addressEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
