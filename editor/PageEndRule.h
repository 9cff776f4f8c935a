#pragma once

// The dashed rule under the last display line the conversion takes, while
// the text has more, and its tooltip.

#include "editor/MarkSource.h"

#include <optional>

class QHelpEvent;

namespace editor {

class ColoringEditor;

class PageEndRule : public MarkSource
{
public:
    explicit PageEndRule(ColoringEditor &editor);

    // The rule's viewport y, when it is on screen.
    std::optional<int> y() const;
    // Shows the tooltip when the event is over the rule or the line below it.
    bool showToolTip(const QHelpEvent &event) const;

    int reach() const override;
    void draw(const RowCanvas &canvas, std::span<const MarkSpan> spans) override;

private:
    ColoringEditor &m_editor;
};

} // namespace editor
