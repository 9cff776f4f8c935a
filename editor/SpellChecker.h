#pragma once

// The spelling check of the colouring editor: an engine behind a small
// interface, loaded on a worker thread, with the member's personal word list
// and the words skipped in this run.

#include "editor/SpellRanges.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace editor {

// A dictionary engine. Its calls come from the GUI thread only, after it is
// loaded.
class SpellEngine
{
public:
    virtual ~SpellEngine() = default;
    virtual bool isCorrect(const QString &word, SpellLanguage language) = 0;
    virtual QStringList suggestions(const QString &word, SpellLanguage language) = 0;
};

// Where an engine comes from: whether it has any dictionary (known without
// loading it) and how to load it, which runs on a worker thread.
struct SpellEngineSource {
    bool available = false;
    std::function<std::unique_ptr<SpellEngine>()> load;
};

class SpellChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxSuggestions = 5;

    // Starts loading the engine on a worker thread when it is available.
    explicit SpellChecker(SpellEngineSource source, QObject *parent = nullptr);
    ~SpellChecker() override;

    bool isAvailable() const { return m_available; }
    bool isReady() const { return m_engine != nullptr; }

    // False until the engine is loaded; words of the personal list and
    // skipped ones are never misspelt.
    bool isMisspelt(const QString &word, SpellLanguage language);
    QStringList suggestions(const QString &word, SpellLanguage language);

    // The personal word list: a UTF-8 file, one word a line, read now and
    // written on each addition. An empty path keeps additions for this run.
    void setPersonalListPath(const QString &path);
    QString personalListPath() const { return m_personalPath; }
    // False when the list cannot be written; the word is still accepted.
    bool addToPersonalList(const QString &word);
    void skip(const QString &word);

    // Changes whenever a word's verdict may have changed.
    quint64 generation() const { return m_generation; }

signals:
    // The engine is loaded, or a word was added or skipped: verdicts changed.
    void changed();

private:
    void setEngine(std::unique_ptr<SpellEngine> engine);
    void verdictsChanged();

    bool m_available = false;
    std::unique_ptr<SpellEngine> m_engine;
    class QThread *m_loader = nullptr;
    QString m_personalPath;
    QSet<QString> m_accepted;           // personal and skipped words
    QHash<QString, bool> m_misspelt[2]; // per language: verdicts asked so far
    quint64 m_generation = 0;
};

} // namespace editor
