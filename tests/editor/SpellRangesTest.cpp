// Which words of a paragraph the spelling check looks at: prose is, tags,
// addresses, words with digits and one-letter words never are.

#include "editor/SpellRanges.h"

#include <QTest>

using editor::SpellLanguage;
using editor::SpellWord;

namespace {

// The words found, each as "word" (Russian) or "word/en" (English).
QStringList wordsOf(const QString &paragraph, int from, int to)
{
    QStringList found;
    // Start and length index the paragraph itself, so cutting it with mid() turns a wrong offset
    // into visibly wrong text.
    for (const SpellWord &word : editor::WordsToCheck(paragraph, editor::TagSpans(paragraph), from, to))
        found << paragraph.mid(word.start, word.length)
                     + (word.language == SpellLanguage::English ? QStringLiteral("/en") : QString());
    return found;
}

} // namespace

// Qt Test pairs wordsToCheck with wordsToCheck_data by the _data suffix and runs it once per row.
// Q_OBJECT in a .cpp file is why the moc output is included at the end.
class SpellRangesTest : public QObject
{
    Q_OBJECT

private slots:
    void wordsToCheck_data()
    {
        // The column names and types must match the QFETCH lines in wordsToCheck; a mismatch shows
        // only at run time.
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<QStringList>("words");
        const auto row = [](const char *name, const char *paragraph, QStringList words) {
            QTest::newRow(name) << QString::fromUtf8(paragraph) << words;
        };
        row("prose", "Привет, мир!", {"Привет", "мир"});
        row("English words go to the English dictionary", "hello мир", {"hello/en", "мир"});
        row("line break tag", "один^br^два ^BR^", {"один", "два"});
        row("user link: the login", "^u:vasya_pupkin^ пишет", {"пишет"});
        row("section and file links", "^r15^ и ^f204^ файлы ^r^", {"файлы"});
        row("link: address never, text checked", "^url^http://site.ru/путь^Главная страница^", {"Главная", "страница"});
        // The address is skipped for its place in the tag, not for its look: сайтт is all letters
        // and would count as a word in prose.
        row("link with a bare address", "^url^сайтт^Текст^", {"Текст"});
        row("picture: name never, title checked", "^jpg123^Закат над морем^", {"Закат", "над", "морем"});
        row("picture of original size with width", "^jpgo12:64^Лого^ ^PNG7^Кот^", {"Лого", "Кот"});
        row("picture link", "^url^http://x.ru^gifo45^Баннер^ после", {"Баннер", "после"});
        row("running line: fields never, text checked", "^run:Scroll:FFFFFF:left:100:000000^Превет всем^",
            {"Превет", "всем"});
        row("running line typed by hand", "^run:slide:abcdef:right:5:fedcba^text^", {"text/en"});
        row("words with digits", "слово2 abc123 2слово", {});
        row("one letter", "я и a I", {});
        row("addresses and mail in the text", "пишите ivan@mail.ru или http://site.ru/страница, www.site.ru",
            {"пишите", "или"});
        // In Unicode ё and Ё lie outside the range а to я and А to Я, so a plain range comparison
        // would lose them.
        row("yo is a letter", "ёлка Ёлка", {"ёлка", "Ёлка"});
        // FFFFFF holds no digit, so the rule for words with digits is not enough to drop it.
        row("colour string", "цвет FF8000 и FFFFFF", {"цвет"});
        row("lone carets are not tags", "знак ^ не тег ^ слова", {"знак", "не", "тег", "слова"});
        row("caret before a plain word", "^неизвестно^ слово", {"неизвестно", "слово"});
        row("a keyword outside a tag is prose", "url в тексте", {"url/en", "тексте"});
        row("unclosed tag while typing", "текст ^u:логи", {"текст"});
        row("apostrophe inside a word", "don't stop", {"don't/en", "stop/en"});
        row("underscore and bare domains", "a_b x.ru Site.com", {});
        row("mixed letters go to Russian", "Привеt", {"Привеt"});
    }

    void wordsToCheck()
    {
        QFETCH(QString, paragraph);
        QFETCH(QStringList, words);
        QCOMPARE(wordsOf(paragraph, 0, int(paragraph.size())), words);
    }

    void windowTakesWholeWordsItTouches()
    {
        // Offsets: первое 0-5, второе 7-12, the tag 14-17, третье 19-24.
        const QString paragraph = QStringLiteral("первое второе ^br^ третье");
        // From the middle of "первое" to the middle of "второе".
        QCOMPARE(wordsOf(paragraph, 3, 9), (QStringList{"первое", "второе"}));
        // This window covers just the tag, and br must not come out as an English word.
        QCOMPARE(wordsOf(paragraph, 14, 18), QStringList());
        QCOMPARE(wordsOf(paragraph, 20, 21), QStringList{"третье"});
        // A window past the end of the 25 characters gives an empty list.
        QCOMPARE(wordsOf(paragraph, 100, 200), QStringList());
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SpellRangesTest)
#include "SpellRangesTest.moc"
