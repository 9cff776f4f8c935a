#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the three picture dialogs share: the id, format, title and
// original-size controls, OK and "Отмена", and the way they open and close.
// Each dialog places the rows and composes its own tag.
class PictureFormBase : public QDialog
{
    Q_OBJECT

public:
    // Puts the editor's selected text into the title field and shows the
    // dialog modally; the other fields keep what they held.
    void openFor(const QString &selectedTitle);
    // The tag the fields make now.
    virtual QString composeTag() const = 0;

signals:
    void insertTag(const QString &tag);

protected:
    PictureFormBase(const QString &caption, QSize clientSize, QWidget *parent);

    // Puts a label at the left of the row whose fields start at `y`.
    QLabel *addLabel(const QString &text, int y);
    // The column where the fields start, so that the title, the widest field,
    // ends 6 pixels from the right edge and the labels get all the room left.
    int fieldLeft() const { return width() - 6 - m_titleWidth; }
    void placeCommonRows(int idY, int formatY, int titleY, int titleWidth, int checkY, int buttonsY);
    // Tab order: EditID, `afterId` (when given), CheckBox2, Button1, Button2,
    // Edit1, ComboBox2, `last` (when given).
    void chainTabOrder(QWidget *afterId, QWidget *last);

    void keyPressEvent(QKeyEvent *event) override;

    QLineEdit *EditID = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

private:
    void Button1Click();
    void Button2Click();

    int m_titleWidth = 187;
};

// "Рисунок": the picture tag.
class TImageF : public PictureFormBase
{
    Q_OBJECT

public:
    explicit TImageF(QWidget *parent = nullptr);
    QString composeTag() const override;
};
