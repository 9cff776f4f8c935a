#pragma once

// The red wave under misspelt words. The word being typed waits for a pause
// in typing: looking up each of its beginnings would cost every key a
// dictionary search.

#include "editor/MarkSource.h"
#include "editor/SpellRanges.h"

#include <QString>
#include <QTimer>

#include <optional>

namespace editor {

class ColoringEditor;

struct MisspeltWord {
    int position = 0; // in the document
    QString word;
    SpellLanguage language = SpellLanguage::Russian;
};

class SpellingWave : public MarkSource
{
public:
    // Reads the editor's spelling checker and its switch.
    explicit SpellingWave(ColoringEditor &editor);

    // The underlined word at or just before character `position`.
    std::optional<MisspeltWord> misspeltWordAt(int position);
    // Text typed at the caret: its paragraph waits for the pause.
    void noteTyping();

    int reach() const override;
    bool begin() override;
    void markRow(const MarkRow &row, std::vector<MarkRange> &ranges) override;
    void draw(const RowCanvas &canvas, std::span<const MarkSpan> spans) override;

private:
    bool isChecking() const;
    void endTyping();

    ColoringEditor &m_editor;
    QTimer m_typingPause;
    bool m_typing = false;
    int m_typedBlock = -1; // the paragraph typed in while m_typing
    int m_typedAt = -1;    // in a paint while m_typing: the caret's position
};

} // namespace editor
