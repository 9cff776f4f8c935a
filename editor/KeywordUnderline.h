#pragma once

// The dotted underline under each keyword, where the layout of the row put
// one.

#include "editor/MarkSource.h"

namespace editor {

class KeywordUnderline : public MarkSource
{
public:
    int reach() const override;
    void markRow(const MarkRow &row, std::vector<MarkRange> &ranges) override;
    void draw(const RowCanvas &canvas, std::span<const MarkSpan> spans) override;
};

} // namespace editor
