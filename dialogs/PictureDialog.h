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
class PictureDialogBase : public QDialog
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
    PictureDialogBase(const QString &caption, QSize clientSize, QWidget *parent);

    // Puts a label at the left of the row whose fields start at `y`.
    QLabel *addLabel(const QString &text, int y);
    // The column where the fields start, so that the title, the widest field,
    // ends 6 pixels from the right edge and the labels get all the room left.
    int fieldLeft() const { return width() - 6 - m_titleWidth; }
    void placeCommonRows(int idY, int formatY, int titleY, int titleWidth, int checkY, int buttonsY);
    // Tab order: the id, `afterId` (when given), the original-size box, OK,
    // "Отмена", then the title, the format and `last` (when given): a member
    // types the id, tabs to the box and presses Enter, the rest comes after.
    void chainTabOrder(QWidget *afterId, QWidget *last);

    void keyPressEvent(QKeyEvent *event) override;

    QLineEdit *m_idEdit = nullptr;
    QComboBox *m_formatBox = nullptr;
    QLineEdit *m_titleEdit = nullptr;
    QCheckBox *m_originalSizeBox = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

private:
    void insertAndClose();
    void cancel();

    int m_titleWidth = 187;
};

// "Рисунок": the picture tag.
class PictureDialog : public PictureDialogBase
{
    Q_OBJECT

public:
    explicit PictureDialog(QWidget *parent = nullptr);
    QString composeTag() const override;
};
