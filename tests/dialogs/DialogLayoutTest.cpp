#include "TagDialogs.h"
#include "support/DialogTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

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
    QTest::addColumn<QStringList>("texts");    // of the labels and buttons, sorted
    QTest::addColumn<QStringList>("widths");   // "control=width"
    QTest::addColumn<QStringList>("tabOrder"); // from the control focused on opening

    const QStringList pictureTexts{"OK",     "ID картинки:",   "Название:", "Оригинальный размер",
                                   "Отмена", "Формат рисунка:"};

    QTest::newRow("LinkDialog") << "Ссылка" << QSize(302, 136)
                                << QStringList{"Адрес:", "E-mail", "OK", "Отмена", "Текст ссылки:", "URL"}
                                << QStringList{"textEdit=193", "addressEdit=193"}
                                // Only the checked radio button is a tab stop.
                                << QStringList{"textEdit", "addressEdit", "urlButton", "okButton", "cancelButton"};
    QTest::newRow("PictureDialog") << "Рисунок" << QSize(304, 151) << pictureTexts
                                   << QStringList{"idEdit=59", "formatBox=59", "titleEdit=187"}
                                   << QStringList{"idEdit",       "originalSizeBox", "okButton",
                                                  "cancelButton", "titleEdit",       "formatBox"};
    QTest::newRow("SizedPictureDialog") << "Рисунок" << QSize(310, 176)
                                        << pictureTexts + QStringList{"Ширина:", "пикселей"}
                                        << QStringList{"idEdit=59", "formatBox=59", "titleEdit=195", "widthEdit=41"}
                                        // The width field is disabled and skipped.
                                        << QStringList{"idEdit",       "originalSizeBox", "okButton",
                                                       "cancelButton", "titleEdit",       "formatBox"};
    QTest::newRow("PictureLinkDialog") << "Рисунок-ссылка" << QSize(304, 174) << pictureTexts + QStringList{"Ссылка:"}
                                       << QStringList{"idEdit=59", "formatBox=59", "titleEdit=187", "addressEdit=187"}
                                       << QStringList{"idEdit",    "originalSizeBox", "okButton",   "cancelButton",
                                                      "titleEdit", "formatBox",       "addressEdit"};
    QTest::newRow("RunningLineDialog") << "Бегущая строка" << QSize(256, 190)
                                       << QStringList{"Направление:",       "OK",        "Отмена",
                                                      "Продолжительность:", "Текст:",    "Тип бегущей строки:",
                                                      "Цвет текста:",       "Цвет фона:"}
                                       << QStringList{"textEdit=177",          "kindBox=89",     "textColorBox=89",
                                                      "backgroundColorBox=89", "positionBox=89", "loopEdit=89"}
                                       << QStringList{"textEdit",     "loopEdit",     "kindBox",
                                                      "positionBox",  "textColorBox", "backgroundColorBox",
                                                      "cancelButton", "okButton"};
    QTest::newRow("ConversionDialog") << "Преобразование" << QSize(351, 112)
                                      << QStringList{"Готовый текст:", "Нажмите \"OK\" для копирования текста", "OK"}
                                      << QStringList{"resultEdit=321"} << QStringList{"resultEdit", "okButton"};
}

void DialogLayoutTest::layout()
{
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, widths);
    QFETCH(QStringList, tabOrder);

    const auto dialog = makeDialog(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->size(), clientSize);
    QCOMPARE(dialog->minimumSize(), clientSize);
    QCOMPARE(dialog->maximumSize(), clientSize);
    QCOMPARE(dialog->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(dialog->font().pointSize(), 8);

    QStringList shownTexts;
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
        auto *control = dialog->findChild<QWidget *>(entry.section(QLatin1Char('='), 0, 0));
        QVERIFY2(control, qPrintable(entry));
        QCOMPARE(control->width(), entry.section(QLatin1Char('='), 1).toInt());
    }

    auto *ok = child<QPushButton>(dialog.get(), "okButton");
    QVERIFY(ok);
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    if (auto *cancel = child<QPushButton>(dialog.get(), "cancelButton"))
        QVERIFY(!cancel->isDefault());

    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // Round with Tab, then back round with Shift+Tab.
    const auto walk = [&](Qt::KeyboardModifiers modifiers) {
        QStringList visited;
        for (qsizetype i = 0; i <= tabOrder.size(); ++i) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused)
                break;
            // An editable combo box hands the focus to its entry line.
            if (focused->objectName().isEmpty() && focused->parentWidget())
                focused = focused->parentWidget();
            visited << focused->objectName();
            if (i < tabOrder.size())
                QTest::keyClick(focused, Qt::Key_Tab, modifiers);
        }
        return visited;
    };
    QCOMPARE(walk(Qt::NoModifier), tabOrder + QStringList{tabOrder.first()});
    QStringList backwards{tabOrder.first()};
    for (auto stop = tabOrder.crbegin(); stop != tabOrder.crend(); ++stop)
        backwards << *stop;
    QCOMPARE(walk(Qt::ShiftModifier), backwards);
}

QTEST_MAIN(DialogLayoutTest)
#include "DialogLayoutTest.moc"
