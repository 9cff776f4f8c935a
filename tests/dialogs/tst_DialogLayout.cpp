/*
 * Checks the fixed look of six dialogs against a table: title, size, font, captions, control
 * widths and tab order. The name of each data row is also the class name that make uses to build
 * the dialog, so one test function serves them all. It first compares the properties that can be
 * read from a hidden dialog, then shows it and walks once round with Tab.
 */
#include "support/DialogTestSupport.h"

#include "dialogs/FinishForm.h"
#include "dialogs/ImageForm.h"
#include "dialogs/ImageLinkForm.h"
#include "dialogs/ImageWidthForm.h"
#include "dialogs/LinkForm.h"
#include "dialogs/RunLineForm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Any name not listed gives a TFinishF, so a row name must match its class name exactly, or the
// row is compared with the wrong dialog.
std::unique_ptr<QDialog> make(const QString &className)
{
    if (className == QLatin1String("TLinkF"))
        return std::make_unique<TLinkF>();
    if (className == QLatin1String("TImageF"))
        return std::make_unique<TImageF>();
    if (className == QLatin1String("TImageWidthF"))
        return std::make_unique<TImageWidthF>();
    if (className == QLatin1String("TImageLinkF"))
        return std::make_unique<TImageLinkF>();
    if (className == QLatin1String("TRunLineF"))
        return std::make_unique<TRunLineF>();
    return std::make_unique<TFinishF>();
}

} // namespace

class DialogLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
};

void DialogLayoutTest::layout_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientSize");
    // May be listed in any order here, as layout sorts both sides before comparing them.
    QTest::addColumn<QStringList>("texts");     // of the labels and buttons, sorted
    QTest::addColumn<QStringList>("widths");    // "control=width"
    QTest::addColumn<QStringList>("tabOrder");  // from the control focused on opening

    // Shared by the three picture dialogs; two of them add their own captions to it.
    const QStringList pictureTexts{"OK", "ID картинки:", "Название:", "Оригинальный размер", "Отмена",
                                   "Формат рисунка:"};

    QTest::newRow("TLinkF") << "Ссылка" << QSize(302, 136)
                            << QStringList{"Адрес:", "E-mail", "OK", "Отмена", "Текст ссылки:", "URL"}
                            << QStringList{"EditText=193", "EditLink=193"}
                            // Only the checked radio button is a tab stop.
                            << QStringList{"EditText", "EditLink", "RadioButton1", "Button1", "Button2"};
    QTest::newRow("TImageF") << "Рисунок" << QSize(304, 151) << pictureTexts
                             << QStringList{"EditID=59", "ComboBox2=59", "Edit1=187"}
                             << QStringList{"EditID", "CheckBox2", "Button1", "Button2", "Edit1", "ComboBox2"};
    // EditW has a width but no place in the tab order, so Tab must pass it by.
    QTest::newRow("TImageWidthF") << "Рисунок" << QSize(310, 176)
                                  << pictureTexts + QStringList{"Ширина:", "пикселей"}
                                  << QStringList{"EditID=59", "ComboBox2=59", "Edit1=195", "EditW=41"}
                                  << QStringList{"EditID", "CheckBox2", "Button1", "Button2", "Edit1", "ComboBox2"};
    QTest::newRow("TImageLinkF") << "Рисунок-ссылка" << QSize(304, 174) << pictureTexts + QStringList{"Ссылка:"}
                                 << QStringList{"EditID=59", "ComboBox2=59", "Edit1=187", "Edit2=187"}
                                 << QStringList{"EditID", "CheckBox2", "Button1", "Button2", "Edit1", "ComboBox2",
                                                "Edit2"};
    // Button2 comes before Button1 here, unlike in the other rows that have both.
    QTest::newRow("TRunLineF") << "Бегущая строка" << QSize(256, 190)
                               << QStringList{"Направление:", "OK", "Отмена", "Продолжительность:", "Текст:",
                                              "Тип бегущей строки:", "Цвет текста:", "Цвет фона:"}
                               << QStringList{"EditText=177", "ComboBoxType=89", "ColText=89", "ColBg=89",
                                              "ComboBoxPosition=89", "EditLoop=89"}
                               << QStringList{"EditText", "EditLoop", "ComboBoxType", "ComboBoxPosition", "ColText",
                                              "ColBg", "Button2", "Button1"};
    QTest::newRow("TFinishF") << "Преобразование" << QSize(351, 112)
                              << QStringList{"Готовый текст:", "Нажмите \"OK\" для копирования текста", "OK"}
                              << QStringList{"Edit1=321"} << QStringList{"Edit1", "Button1"};
}

void DialogLayoutTest::layout()
{
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, widths);
    QFETCH(QStringList, tabOrder);

    const auto dialog = make(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->size(), clientSize);
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog->minimumSize(), clientSize);
    QCOMPARE(dialog->maximumSize(), clientSize);
    // family() returns the name that was asked for, so this also holds on a system without Tahoma.
    QCOMPARE(dialog->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(dialog->font().pointSize(), 8);

    QStringList shownTexts;
    // Only direct children are read, which leaves out captions inside compound controls. A label
    // without text would be listed and fail the comparison, while a button without text is skipped
    // below.
    for (auto *label : dialog->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        shownTexts << label->text();
    for (auto *button : dialog->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        if (!button->text().isEmpty())
            shownTexts << button->text();
    }
    shownTexts.sort();
    texts.sort();
    QCOMPARE(shownTexts, texts);

    for (const QString &entry : widths) {
        // "EditText=193" is split at the equals sign: section 0 names the control and section 1 is
        // its width.
        auto *control = dialog->findChild<QWidget *>(entry.section(QLatin1Char('='), 0, 0));
        QVERIFY2(control, qPrintable(entry));
        QCOMPARE(control->width(), entry.section(QLatin1Char('='), 1).toInt());
    }

    auto *ok = child<QPushButton>(dialog.get(), "Button1");
    QVERIFY(ok);
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // TFinishF has a single button, so this applies only where Button2 is found.
    if (auto *cancel = child<QPushButton>(dialog.get(), "Button2"))
        QVERIFY(!cancel->isDefault());

    dialog->show();
    // Without an active window there is no focus widget to follow.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QStringList visited;
    // Runs once more than there are entries to show that Tab wraps round: for TFinishF the visits
    // are Edit1, Button1, Edit1.
    for (qsizetype i = 0; i <= tabOrder.size(); ++i) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        // An editable combo box hands the focus to its entry line.
        if (focused->objectName().isEmpty() && focused->parentWidget())
            focused = focused->parentWidget();
        visited << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // The first control is expected again at the end, for the extra step of the loop.
    QCOMPARE(visited, tabOrder + QStringList{tabOrder.first()});
}

QTEST_MAIN(DialogLayoutTest)
#include "tst_DialogLayout.moc"
