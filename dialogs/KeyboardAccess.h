#pragma once

// Dialogs a member can use from the keyboard alone and hear through a
// screen reader: fields named by their labels, tab stops in a fixed order.

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QWidget>

namespace dialogs {

// Makes `label` the name of `field` for assistive technology. A list is
// announced with its label through the labelled-by relation this sets up;
// an editable one hands the focus to its entry line, which is named outright.
inline void labelField(QLabel *label, QWidget *field)
{
    label->setBuddy(field);
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(label->text());
}

// Chains the tab stops in the order given, which is each dialog's own and
// not where the controls stand: members' key flows (type the id, Tab, Space
// for the original size, Enter) depend on it. Tab after the last control
// goes back to the first; a disabled control is passed over.
inline void chainTabStops(const QList<QWidget *> &controls)
{
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

namespace detail {

class EnterTakesShownText : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            auto *combo = qobject_cast<QComboBox *>(watched);
            QLineEdit *entry = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(watched);
            if (entry && (key == Qt::Key_Return || key == Qt::Key_Enter))
                entry->deselect();
        }
        return false;
    }
};

} // namespace detail

// Enter in an editable list leaves the text as its entry line shows it and
// goes on to the dialog's default button. Left alone, the list's inline
// completion takes a selected text, as Tab leaves it, for a completion: it
// writes the completion ("gif" over a selected "jpg") and keeps the key.
inline void enterTakesShownText(QComboBox *combo)
{
    auto *filter = new detail::EnterTakesShownText(combo);
    combo->installEventFilter(filter);
    if (QLineEdit *entry = combo->lineEdit())
        entry->installEventFilter(filter);
}

// Gives `field` the focus as its dialog opens, its text selected as when the
// member reaches it with Tab: each opening starts on the dialog's first stop,
// whatever had the focus when it last closed, and typing replaces the text.
inline void focusOnOpening(QLineEdit *field)
{
    field->selectAll();
    field->setFocus();
}

} // namespace dialogs
