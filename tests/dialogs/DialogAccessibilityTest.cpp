#include "TagDialogs.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// What labels the widget: the name of the control its labelled-by relation
// points at. A list's own name on Linux is its current item.
QString labelledBy(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return {};
    const auto labels = accessible->relations(QAccessible::Label);
    return labels.size() == 1 ? labels.first().first->text(QAccessible::Name) : QString();
}

} // namespace

// A screen reader names each field of a dialog by the label beside it.
class DialogAccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void fieldsAreNamedByTheirLabels_data();
    void fieldsAreNamedByTheirLabels();
};

void DialogAccessibilityTest::fieldsAreNamedByTheirLabels_data()
{
    QTest::addColumn<QStringList>("names"); // "field=accessible name"
    const QStringList picture{"idEdit=ID картинки:", "formatBox=Формат рисунка:", "titleEdit=Название:"};
    QTest::newRow("LinkDialog") << QStringList{"textEdit=Текст ссылки:", "addressEdit=Адрес:"};
    QTest::newRow("PictureDialog") << picture;
    QTest::newRow("SizedPictureDialog") << picture + QStringList{"widthEdit=Ширина:"};
    QTest::newRow("PictureLinkDialog") << picture + QStringList{"addressEdit=Ссылка:"};
    QTest::newRow("RunningLineDialog") << QStringList{"textEdit=Текст:",           "kindBox=Тип бегущей строки:",
                                                      "textColorBox=Цвет текста:", "backgroundColorBox=Цвет фона:",
                                                      "positionBox=Направление:",  "loopEdit=Продолжительность:"};
    QTest::newRow("ConversionDialog") << QStringList{"resultEdit=Готовый текст:"};
}

void DialogAccessibilityTest::fieldsAreNamedByTheirLabels()
{
    QFETCH(QStringList, names);
    const auto dialog = makeDialog(QString::fromLatin1(QTest::currentDataTag()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    for (const QString &entry : names) {
        const QString field = entry.section(QLatin1Char('='), 0, 0);
        const QString name = entry.section(QLatin1Char('='), 1);
        auto *widget = dialog->findChild<QWidget *>(field);
        QVERIFY2(widget, qPrintable(field));
        QCOMPARE(labelledBy(widget), name);
        if (!qobject_cast<QComboBox *>(widget))
            QCOMPARE(accessibleName(widget), name);
        // An editable list's entry line takes the focus: it is what a screen
        // reader announces.
        if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit())
            QCOMPARE(accessibleName(combo->lineEdit()), name);
    }
}

QTEST_MAIN(DialogAccessibilityTest)
#include "DialogAccessibilityTest.moc"
