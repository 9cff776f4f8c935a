#include "editor/RowCounter.h"

#include <QTextLayout>

namespace editor {

namespace {

// Characters whose width alone decides the row: no tabs or controls, no
// combining marks or surrogates, whose placement depends on their neighbours.
bool isPlainWidthChar(char16_t ch)
{
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || ch == 0xAD)
        return false;
    if (ch >= 0x0300 && ch < 0x0370)
        return false;
    return ch < 0xD800 || ch > 0xDFFF;
}

} // namespace

RowCounter::RowCounter(const Geometry &geometry)
    : m_geometry(geometry)
    , m_metrics(geometry.font)
{
}

int RowCounter::rows(const QString &text)
{
    if (!m_geometry.wrap || text.isEmpty() || fitsOnOneRow(text))
        return 1;
    return int(layoutRows(text).size());
}

std::vector<int> RowCounter::rowStarts(const QString &text)
{
    if (!m_geometry.wrap || text.isEmpty() || fitsOnOneRow(text))
        return {0};
    return layoutRows(text);
}

float RowCounter::advance(QChar ch)
{
    // Pages of 256 characters, made as they are met: a page covers Latin
    // or Cyrillic text, and the rest stays unallocated.
    auto &page = m_pages[ch.unicode() >> 8];
    if (!page) {
        page = std::make_unique<std::array<float, 256>>();
        page->fill(-1.0f);
    }
    float &advance = (*page)[ch.unicode() & 0xFF];
    if (advance < 0)
        advance = float(m_metrics.horizontalAdvance(ch));
    return advance;
}

bool RowCounter::fitsOnOneRow(const QString &text)
{
    double width = 0;
    for (QChar ch : text) {
        if (!isPlainWidthChar(ch.unicode()))
            return false;
        width += advance(ch);
        // A pixel of slack keeps rounding in shaping from ever making us wrong.
        if (width + 1.0 > m_geometry.width)
            return false;
    }
    return true;
}

std::vector<int> RowCounter::layoutRows(const QString &text) const
{
    QTextLayout layout(text, m_geometry.font);
    layout.setCacheEnabled(false);
    layout.setTextOption(m_geometry.option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_geometry.width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    if (starts.empty())
        starts.push_back(0);
    return starts;
}

} // namespace editor
