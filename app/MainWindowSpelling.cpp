// The spelling check: its switch in the Settings menu and its items in the
// editor's context menu.

#include "app/MainWindow.h"

#include "editor/ColoringEditor.h"
#include "editor/SpellChecker.h"
#include "platform/ErrorBox.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace app {

// Gives the page editor its spelling checker and builds the context menu items for a misspelt
// word. setSpellEngineSource has to run before addSpellingItems finds a word, since the items call
// the checker it creates. The menu switch only turns checking on or off in the editor. The
// personal word list sits in the settings file's folder, and without a settings path its path is
// empty too.
QString MainWindow::personalWordsPath() const
{
    if (m_settingsPath.isEmpty())
        return {};
    return QFileInfo(m_settingsPath).absoluteDir().filePath(QStringLiteral("PersonalWords.txt"));
}

void MainWindow::setSpellEngineSource(editor::SpellEngineSource source)
{
    // The old checker goes here, so the editor must be handed its replacement before this method
    // returns.
    delete spellChecker;
    spellChecker = new editor::SpellChecker(std::move(source), this);
    spellChecker->setPersonalListPath(personalWordsPath());
    pageEditor->setSpellChecker(spellChecker);
    // Without dictionaries the item keeps its stored state, disabled.
    menus.settings.spelling->setEnabled(spellChecker->isAvailable());
    menus.settings.spelling->setToolTip(
        spellChecker->isAvailable() ? QString()
                                    : QStringLiteral("Нет словарей: установите пакеты hunspell-ru и hunspell-en-us"));
}

void MainWindow::toggleSpelling()
{
    pageEditor->setSpellCheckEnabled(menus.settings.spelling->isChecked());
}

// `at` is in the coordinates of the editor's viewport, as cursorForPosition expects.
void MainWindow::addSpellingItems(const QPoint &at)
{
    // Deleting an action also takes it out of the menu. This comes before the word is looked up,
    // so a click elsewhere leaves no items from the previous word.
    qDeleteAll(menus.editorContext.spellingItems);
    menus.editorContext.spellingItems.clear();
    const std::optional<editor::ColoringEditor::MisspeltWord> word = pageEditor->misspeltWordAt(
        pageEditor->cursorForPosition(at).position());
    if (!word)
        return;
    // Every item goes in before this same action, so they keep the order of the calls:
    // suggestions, add, skip, separator, then the usual items. In an empty menu it is null and
    // insertAction appends.
    QAction *first = menus.editorContext.menu->actions().value(0);
    const auto add = [&](const char *name, const QString &caption, auto handler) {
        auto *item = new QAction(caption, menus.editorContext.menu);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, handler);
        menus.editorContext.menu->insertAction(first, item);
        menus.editorContext.spellingItems.append(item);
    };
    // A read-only page gets no replacements, but the word can still be added or skipped.
    if (!pageEditor->isReadOnly()) {
        for (const QString &suggestion : spellChecker->suggestions(word->word, word->language))
            add("spellingSuggestionAction", suggestion,
                [this, found = *word, suggestion] { pageEditor->replaceWord(found, suggestion); });
    }
    add("addToDictionaryAction", QStringLiteral("Добавить в словарь"), [this, found = word->word] {
        if (!spellChecker->addToPersonalList(found))
            platform::showErrorBox(QStringLiteral("Unable to write to %1").arg(spellChecker->personalListPath()), this);
    });
    add("skipWordAction", QStringLiteral("Пропустить"), [this, found = word->word] { spellChecker->skip(found); });
    auto *separator = new QAction(menus.editorContext.menu);
    separator->setSeparator(true);
    menus.editorContext.menu->insertAction(first, separator);
    // Listed with the items so that the next call removes it as well.
    menus.editorContext.spellingItems.append(separator);
}

} // namespace app
