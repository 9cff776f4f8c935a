/*
 * Checks that texts Qt supplies itself, such as button labels and dialog titles, change language
 * with the program's translations. Each data row holds a Reader, a closure that gathers those
 * texts when called. The test body calls the same Reader twice, first with no translations and
 * then with them installed, and compares the two lists. The English pass has to come first,
 * because installed translators stay until cleanup() deletes them after the row. Helpers that find
 * nothing mostly return a Latin placeholder, which passes the English check and fails the Russian
 * one.
 */
#include "AppTestSupport.h"

#include "app/FindReplace.h"
#include "app/QtTranslations.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Texts that Qt itself puts into a window of the program.
using Reader = std::function<QStringList()>;

// One Cyrillic letter is enough, so a label that also holds Latin letters counts as Russian. An
// empty text does not, so it passes the English half of the test and fails the Russian half.
bool isRussian(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.script() == QChar::Script_Cyrillic; });
}

// The placeholder stands in only when no button matches at all. If two are asked for and one
// exists, the list just has one text.
QStringList buttonTexts(const QWidget *window, QDialogButtonBox::StandardButtons which)
{
    QStringList texts;
    const auto *box = window->findChild<QDialogButtonBox *>();
    // Without a button box the loop runs over an empty list and the placeholder is returned.
    for (QAbstractButton *button : box ? box->buttons() : QList<QAbstractButton *>()) {
        // A button that is not a standard one gives NoButton, which is zero, so the mask leaves it
        // out.
        if (which & box->standardButton(button))
            texts << button->text();
    }
    return texts.isEmpty() ? QStringList{QStringLiteral("<no such button>")} : texts;
}

// The texts `read` finds in the modal dialog of type T that the menu item
// `item` picks opens in a fresh main window; the dialog is then cancelled.
template <typename T>
QStringList fromModal(const std::function<QAction *(const app::WindowMenus &)> &item,
                      const std::function<QStringList(T *)> &read)
{
    TestWindow test;
    // Stays as the result if the reader below is never called, so a menu item that opens no such
    // dialog shows up as a failed Russian check.
    QStringList texts{QStringLiteral("<no dialog>")};
    withModal<T>([&] { item(test.window->menus)->trigger(); },
                 [&](T *dialog) {
                     texts = read(dialog);
                     dialog->reject();
                 });
    return texts;
}

} // namespace

// Lets a Reader travel through the test's data table, which keeps its values by meta type. It
// stands outside the unnamed namespace because the macro specialises a Qt template at global
// scope.
Q_DECLARE_METATYPE(Reader)

// Qt's own texts in the program's windows are Russian once the program's
// translations are installed, and stay Qt's English without them.
class QtTranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each row. Deleting a QTranslator also takes it out of the application, so the
    // next row starts in English again.
    void cleanup() { qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>()); }

    void qtTextsFollowTheProgramLanguage_data()
    {
        QTest::addColumn<Reader>("read");
        // The closures are only stored here and run later, in the test body. Each is wrapped in
        // Reader because a value must have exactly its column's type, and a bare lambda has a type
        // of its own.
        QTest::newRow("standard Cancel button") << Reader([] {
            QDialogButtonBox box(QDialogButtonBox::Cancel);
            return QStringList{box.button(QDialogButtonBox::Cancel)->text()};
        });
        QTest::newRow("prompt's Cancel") << Reader([] {
            return fromModal<QInputDialog>([](auto &menus) { return menus.insert.userLink; },
                                           [](QInputDialog *prompt) {
                                               return buttonTexts(prompt, QDialogButtonBox::Cancel);
                                           });
        });
        for (const bool open : {true, false}) {
            // `open` is captured by value, since the closure runs long after this loop has ended.
            QTest::addRow("%s dialog", open ? "Open" : "Save As") << Reader([open] {
                return fromModal<QFileDialog>(
                    [open](auto &menus) { return open ? menus.file.open : menus.file.saveAs; },
                    [open](QFileDialog *dialog) {
                        QStringList texts;
                        // Object names from Qt's own widget dialog. With both buttons found, a row
                        // gives five texts: three labels, then the accepting button and Cancel.
                        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
                            const auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
                            texts << (label ? label->text() : QStringLiteral("<no label>"));
                        }
                        texts << buttonTexts(dialog, (open ? QDialogButtonBox::Open : QDialogButtonBox::Save)
                                                         | QDialogButtonBox::Cancel);
                        return texts;
                    });
            });
        }
        QTest::newRow("Open dialog's type of a folder") << Reader([] {
            return fromModal<QFileDialog>(
                [](auto &menus) { return menus.file.open; },
                [](QFileDialog *dialog) {
                    // One folder for both languages: a dialog opens where the
                    // last one was, and one that was removed would send it away.
                    static const QTemporaryDir folder;
                    // On the second read the folder is already there; mkdir then returns false and
                    // changes nothing.
                    QDir(folder.path()).mkdir(QStringLiteral("pages"));
                    dialog->setDirectory(folder.path());
                    auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
                    QString type;
                    // The file system model fills in the background, so the row is looked for
                    // again on each turn, from a root index fetched anew.
                    QTest::qWaitFor([&] {
                        const QModelIndex root = details->rootIndex();
                        for (int row = 0; row < details->model()->rowCount(root); ++row) {
                            // Column 0 of the model is the name and column 2 the type, the text
                            // that Qt translates.
                            if (details->model()->index(row, 0, root).data().toString() == QLatin1String("pages"))
                                type = details->model()->index(row, 2, root).data().toString();
                        }
                        return !type.isEmpty();
                    });
                    // After a timeout the list is empty, which fails the test's check for an empty
                    // or shorter list.
                    return type.isEmpty() ? QStringList() : QStringList{type};
                });
        });
        QTest::newRow("font dialog") << Reader([] {
            return fromModal<QFontDialog>([](auto &menus) { return menus.settings.font; },
                                          [](QFontDialog *dialog) {
                                              return QStringList{dialog->windowTitle()}
                                                   + buttonTexts(dialog, QDialogButtonBox::Cancel);
                                          });
        });
        QTest::newRow("colour dialog") << Reader([] {
            return fromModal<QColorDialog>([](auto &menus) { return menus.insert.color; },
                                           [](QColorDialog *dialog) {
                                               return QStringList{dialog->windowTitle()}
                                                    + buttonTexts(dialog, QDialogButtonBox::Cancel);
                                           });
        });
        QTest::newRow("a field's context menu") << Reader([] {
            TestWindow test;
            test.window->finder->showFind();
            auto *field = test.window->finder->findDialog()->findChild<QLineEdit *>(QStringLiteral("FindText"));
            // The caller owns the menu that createStandardContextMenu() returns.
            const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
            QStringList texts;
            for (const QAction *item : menu->actions()) {
                // A separator has no text and would fail the Russian check.
                if (!item->isSeparator())
                    texts << item->text();
            }
            return texts;
        });
        QTest::newRow("web view's context menu") << Reader([] {
            // No web view is opened: the texts are looked up directly by their translation
            // context. Without a translation, translate() gives the English source text back.
            QStringList texts;
            for (const char *item : {"Back", "Forward", "Reload", "Copy", "Copy link address"})
                texts << QCoreApplication::translate("RenderViewContextMenuQt", item);
            return texts;
        });
        QTest::newRow("tab row's scroll buttons") << Reader([] {
            TestWindow test(false);
            QStringList texts;
            // The scroll buttons show arrows, so their words are in the accessible name.
            for (const QToolButton *button : test.window->tabs->tabBar()->findChildren<QToolButton *>())
                texts << button->accessibleName();
            return texts;
        });
    }

    void qtTextsFollowTheProgramLanguage()
    {
        QFETCH(Reader, read);

        // Without the translation files the program runs with Qt's English.
        const QTemporaryDir empty;
        QVERIFY(!app::installQtTranslations(empty.path()));
        const QStringList english = read();
        // Two empty lists would pass every check below, so a reader that finds nothing must fail
        // here.
        QVERIFY(!english.isEmpty());
        for (const QString &text : english)
            QVERIFY2(!isRussian(text), qPrintable(text));

        QVERIFY(app::installQtTranslations());
        // The reader builds its windows anew, so their texts are made after the translators are in
        // place.
        const QStringList russian = read();
        // A text found in one language only would otherwise go unnoticed.
        QCOMPARE(russian.size(), english.size());
        for (const QString &text : russian)
            QVERIFY2(isRussian(text), qPrintable(text));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "QtTranslationsTest.moc"
