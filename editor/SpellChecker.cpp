#include "editor/SpellChecker.h"

#include <QFile>
#include <QSaveFile>
#include <QThread>

namespace editor {

SpellChecker::SpellChecker(SpellEngineSource source, QObject *parent)
    : QObject(parent)
    , m_available(source.available && source.load)
{
    if (!m_available)
        return;
    // Loading a dictionary takes a good part of a second: the window does not
    // wait for it, and the first underlines come when it is done.
    auto loaded = std::make_shared<std::unique_ptr<SpellEngine>>();
    m_loader = QThread::create([loaded, load = std::move(source.load)] {
        try {
            *loaded = load();
        } catch (...) {
            loaded->reset(); // no dictionary: nothing is underlined
        }
    });
    connect(m_loader, &QThread::finished, this, [this, loaded] { setEngine(std::move(*loaded)); });
    m_loader->start(QThread::LowPriority);
}

SpellChecker::~SpellChecker()
{
    if (m_loader) {
        m_loader->wait();
        delete m_loader;
    }
}

void SpellChecker::setEngine(std::unique_ptr<SpellEngine> engine)
{
    m_engine = std::move(engine);
    if (m_engine)
        verdictsChanged();
}

void SpellChecker::verdictsChanged()
{
    ++m_generation;
    emit changed();
}

bool SpellChecker::isMisspelt(const QString &word, SpellLanguage language)
{
    if (!m_engine || m_accepted.contains(word))
        return false;
    QHash<QString, bool> &verdicts = m_misspelt[language == SpellLanguage::Russian ? 0 : 1];
    const auto known = verdicts.constFind(word);
    if (known != verdicts.constEnd())
        return *known;
    const bool misspelt = !m_engine->isCorrect(word, language);
    verdicts.insert(word, misspelt);
    return misspelt;
}

QStringList SpellChecker::suggestions(const QString &word, SpellLanguage language)
{
    if (!m_engine)
        return {};
    QStringList found = m_engine->suggestions(word, language);
    found.removeDuplicates();
    if (found.size() > MaxSuggestions)
        found.resize(MaxSuggestions);
    return found;
}

void SpellChecker::setPersonalListPath(const QString &path)
{
    m_personalPath = path;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (!line.isEmpty())
            m_accepted.insert(line);
    }
    verdictsChanged();
}

bool SpellChecker::addToPersonalList(const QString &word)
{
    m_accepted.insert(word);
    verdictsChanged();
    if (m_personalPath.isEmpty())
        return true;
    // The list as it is on disk (another editor may have added to it), with
    // the new word at its end, replaced in one step.
    QByteArray contents;
    QFile old(m_personalPath);
    if (old.open(QIODevice::ReadOnly))
        contents = old.readAll();
    if (!contents.isEmpty() && !contents.endsWith('\n'))
        contents += '\n';
    contents += word.toUtf8() + '\n';
    QSaveFile file(m_personalPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    return file.commit();
}

void SpellChecker::skip(const QString &word)
{
    m_accepted.insert(word);
    verdictsChanged();
}

} // namespace editor
