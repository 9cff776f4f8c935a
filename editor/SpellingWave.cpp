#include "editor/SpellingWave.h"

#include "editor/ColoringEditor.h"
#include "editor/SpellChecker.h"

#include <QPainter>
#include <QTextBlock>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

const QColor MisspellingColor(255, 0, 0);

// The tags of a paragraph, found once per revision of its text.
class SpellBlockData : public QTextBlockUserData
{
public:
    int revision = -1;
    std::vector<TextSpan> tags;
};

const std::vector<TextSpan> &tagSpansOf(const QTextBlock &block)
{
    QTextBlock writable = block;
    auto *data = static_cast<SpellBlockData *>(writable.userData());
    if (!data) {
        data = new SpellBlockData;
        writable.setUserData(data);
    }
    if (data->revision != block.revision()) {
        data->tags = TagSpans(block.text());
        data->revision = block.revision();
    }
    return data->tags;
}

} // namespace

SpellingWave::SpellingWave(ColoringEditor &editor)
    : m_editor(editor)
{
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(500);
    QObject::connect(&m_typingPause, &QTimer::timeout, &m_typingPause, [this] { endTyping(); });
    // The word typed last is checked once the caret leaves its paragraph
    // (Enter, a click, an arrow key), not only after the pause.
    QObject::connect(&m_editor, &QPlainTextEdit::cursorPositionChanged, &m_typingPause, [this] {
        if (m_typing && m_editor.textCursor().blockNumber() != m_typedBlock)
            endTyping();
    });
}

bool SpellingWave::isChecking() const
{
    const SpellChecker *checker = m_editor.spellChecker();
    return m_editor.isSpellCheckEnabled() && checker && checker->isReady();
}

std::optional<MisspeltWord> SpellingWave::misspeltWordAt(int position)
{
    if (!isChecking())
        return std::nullopt;
    const QTextBlock block = m_editor.document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const QString text = block.text();
    const int offset = position - block.position();
    for (const SpellWord &word : WordsToCheck(text, tagSpansOf(block), std::max(0, offset - 1), offset + 1)) {
        if (offset < word.start || offset > word.start + word.length)
            continue;
        const QString found = text.mid(word.start, word.length);
        if (m_editor.spellChecker()->isMisspelt(found, word.language))
            return MisspeltWord{block.position() + word.start, found, word.language};
    }
    return std::nullopt;
}

void SpellingWave::noteTyping()
{
    m_typing = true;
    m_typedBlock = m_editor.textCursor().blockNumber();
    m_typingPause.start();
}

void SpellingWave::endTyping()
{
    m_typing = false;
    m_typingPause.stop();
    // The rows of the typed paragraph and of the caret show their waves.
    QWidget *viewport = m_editor.viewport();
    const QTextBlock typed = m_editor.document()->findBlockByNumber(m_typedBlock);
    if (typed.isValid())
        viewport->update(m_editor.blockArea(typed).toAlignedRect().adjusted(0, 0, 0, reach()));
    viewport->update(m_editor.cursorRect().adjusted(-viewport->width(), 0, viewport->width(), 0));
}

int SpellingWave::reach() const
{
    // Two pixels high, below the keyword underline, so both stay visible.
    return UnderlineOffset + 3;
}

bool SpellingWave::begin()
{
    // While the member types, the word at the caret waits.
    m_typedAt = m_typing ? m_editor.textCursor().position() : -1;
    return isChecking();
}

void SpellingWave::markRow(const MarkRow &row, std::vector<MarkRange> &ranges)
{
    if (row.length <= 0)
        return;
    SpellChecker *checker = m_editor.spellChecker();
    const int rowEnd = row.start + row.length;
    const int typedAt = m_typing ? m_typedAt - row.block.position() : -1;
    for (const SpellWord &word : WordsToCheck(row.text, tagSpansOf(row.block), row.start, rowEnd)) {
        if (typedAt >= word.start && typedAt <= word.start + word.length)
            continue;
        if (!checker->isMisspelt(row.text.mid(word.start, word.length), word.language))
            continue;
        ranges.push_back({std::max(word.start, row.start), std::min(word.start + word.length, rowEnd)});
    }
}

void SpellingWave::draw(const RowCanvas &canvas, std::span<const MarkSpan> spans)
{
    if (spans.empty())
        return;
    // In the lowest pixels of the row but below the keyword underline, drawn
    // with one call: point by point, each dot went through the painter's
    // state and the paint engine on its own.
    QVarLengthArray<QPoint, 512> dots;
    for (const MarkSpan &span : spans) {
        const int top = int(std::floor(span.rowTop))
                      + std::max(UnderlineOffset + 1, int(std::ceil(span.rowHeight)) - 2);
        const int left = int(std::lround(span.left));
        const int right = int(std::lround(span.right));
        // Two pixels high, up and down every two pixels, in step with the
        // viewport's columns so that neighbouring words join into one wave.
        for (int x = left; x < right; ++x)
            dots.append(QPoint(x, top + ((x / 2) % 2 == 0 ? 1 : 0)));
    }
    canvas.painter.setPen(MisspellingColor);
    canvas.painter.drawPoints(dots.constData(), int(dots.size()));
}

} // namespace editor
