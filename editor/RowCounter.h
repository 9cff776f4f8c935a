#pragma once

// Counts the rows a paragraph takes in a plain-text edit of a given font,
// width and text option, as the editor lays it out. Paragraphs that fit on one
// row are recognised from character advances without shaping; the rest are
// laid out.
//
// Not shared between threads: the GUI thread and each job of the background
// count make their own.

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QTextOption>

#include <array>
#include <memory>
#include <vector>

namespace editor {

class RowCounter
{
public:
    // What the rows of a paragraph depend on.
    struct Geometry {
        bool wrap = false;
        qreal width = 0;
        QFont font;
        QTextOption option;
        friend bool operator==(const Geometry &a, const Geometry &b)
        {
            return a.wrap == b.wrap && a.width == b.width && a.font == b.font
                && a.option.wrapMode() == b.option.wrapMode()
                && a.option.tabStopDistance() == b.option.tabStopDistance() && a.option.flags() == b.option.flags()
                && a.option.alignment() == b.option.alignment() && a.option.textDirection() == b.option.textDirection();
        }
    };

    explicit RowCounter(const Geometry &geometry);

    int rows(const QString &text);
    // Start offsets, within `text`, of each of its rows.
    std::vector<int> rowStarts(const QString &text);

private:
    float advance(QChar ch);
    bool fitsOnOneRow(const QString &text);
    std::vector<int> layoutRows(const QString &text) const;

    Geometry m_geometry;
    QFontMetricsF m_metrics;
    std::array<std::unique_ptr<std::array<float, 256>>, 256> m_pages;
};

} // namespace editor
