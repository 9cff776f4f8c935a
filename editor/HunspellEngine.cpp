/*
 * Checks words and finds suggestions with Hunspell, using one dictionary per language. The source
 * object tests cheaply whether dictionary files exist and leaves the slow loading to a function
 * its receiver runs later, possibly on another thread. Loading fills a slot for each language
 * whose files and encoding are usable; a query picks its slot by language, converts the word to
 * the dictionary's encoding and converts suggestions back. An empty slot means that language's
 * words pass as correct.
 */
#include "editor/HunspellEngine.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

#include <array>
#include <optional>

namespace editor {

namespace {

// One dictionary; its words are in the encoding its .aff file names (the
// Russian one has been KOI8-R in some releases), converted here.
class Dictionary
{
public:
    Dictionary(const QString &aff, const QString &dic)
        : m_speller(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData())
        , m_encoder(m_speller.get_dict_encoding().c_str())
        , m_decoder(m_speller.get_dict_encoding().c_str())
    {
    }

    // Qt may not know the encoding the dictionary names; the engine then leaves that language's
    // slot empty.
    bool isUsable() const { return m_encoder.isValid() && m_decoder.isValid(); }

    bool isCorrect(const QString &word)
    {
        const std::optional<std::string> encoded = encode(word);
        // A word the dictionary's encoding cannot express counts as incorrect, without asking
        // Hunspell.
        return encoded && m_speller.spell(*encoded);
    }

    QStringList suggestions(const QString &word)
    {
        QStringList result;
        const std::optional<std::string> encoded = encode(word);
        if (!encoded)
            return result;
        for (const std::string &suggestion : m_speller.suggest(*encoded))
            result.append(m_decoder.decode(QByteArrayView(suggestion.data(), qsizetype(suggestion.size()))));
        return result;
    }

private:
    std::optional<std::string> encode(const QString &word)
    {
        // The encoder converts lazily, when its result becomes a QByteArray, so the named type
        // matters: hasError() must be asked after the conversion.
        const QByteArray bytes = m_encoder.encode(word);
        if (m_encoder.hasError()) {
            // The error state stays in the encoder between calls; without the reset, later good
            // words would fail too.
            m_encoder.resetState();
            return std::nullopt;
        }
        return bytes.toStdString();
    }

    // The speller must be declared before the converters: members are built in this order, and
    // both converters ask it for its encoding.
    Hunspell m_speller;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};

class HunspellEngine : public SpellEngine
{
public:
    explicit HunspellEngine(const QString &folder)
    {
        // The order fixes the slots, Russian 0 and English 1, and must match of().
        const std::array<QString, 2> names = {QStringLiteral("ru_RU"), QStringLiteral("en_US")};
        for (std::size_t i = 0; i < names.size(); ++i) {
            const QString aff = folder + QLatin1Char('/') + names[i] + QStringLiteral(".aff");
            const QString dic = folder + QLatin1Char('/') + names[i] + QStringLiteral(".dic");
            if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic))
                continue;
            auto dictionary = std::make_unique<Dictionary>(aff, dic);
            if (dictionary->isUsable())
                m_dictionaries[i] = std::move(dictionary);
        }
    }

    bool isCorrect(const QString &word, SpellLanguage language) override
    {
        Dictionary *dictionary = of(language);
        // Without the language's dictionary its words are not judged.
        return !dictionary || dictionary->isCorrect(word);
    }

    QStringList suggestions(const QString &word, SpellLanguage language) override
    {
        Dictionary *dictionary = of(language);
        return dictionary ? dictionary->suggestions(word) : QStringList();
    }

private:
    // May return null, which both callers handle.
    Dictionary *of(SpellLanguage language) const
    {
        return m_dictionaries[language == SpellLanguage::Russian ? 0 : 1].get();
    }

    std::array<std::unique_ptr<Dictionary>, 2> m_dictionaries;
};

} // namespace

SpellEngineSource hunspellSource(const QString &folder)
{
    SpellEngineSource source;
    for (const char *name : {"ru_RU", "en_US"}) {
        const QString base = folder + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(base + QStringLiteral(".aff")) && QFileInfo::exists(base + QStringLiteral(".dic")))
            source.available = true;
    }
    // The folder is captured by value, because the function can run after this call has returned.
    source.load = [folder]() -> std::unique_ptr<SpellEngine> { return std::make_unique<HunspellEngine>(folder); };
    return source;
}

} // namespace editor
