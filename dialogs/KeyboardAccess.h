#pragma once

// Dialogs a member can use from the keyboard alone and hear through a
// screen reader: fields named by their labels, tab stops in reading order.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QWidget>

#include <algorithm>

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

// Chains the tab stops as the controls are read: row by row from the top,
// left to right within a row. Controls must already have their places.
inline void chainInReadingOrder(QList<QWidget *> controls)
{
    controls.removeAll(nullptr);
    std::stable_sort(controls.begin(), controls.end(), [](const QWidget *a, const QWidget *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

} // namespace dialogs
