/*
 * Writes the caret's line and column to the label and the status bar, and remembers what was
 * written so that later calls can skip what is already shown. Writing an estimate starts a
 * single-shot timer; a background estimate for the same caret arriving meanwhile is only flagged,
 * and the timeout emits guessDue() to have the caret asked for again.
 */
#include "editor/CaretReport.h"

#include "editor/DisplayLines.h"
#include "platform/StatusPanels.h"

#include <utility>

namespace editor {

CaretReport::CaretReport(DisplayLines &lines, QObject *parent)
    : QObject(parent)
    , m_lines(lines)
{
    m_guessInterval.setSingleShot(true);
    m_guessInterval.setInterval(GuessInterval);
    connect(&m_guessInterval, &QTimer::timeout, this, [this] {
        // Cleared before the signal, so a flag set again by a slot survives.
        if (std::exchange(m_guessWaiting, false))
            emit guessDue();
    });
}

void CaretReport::attach(QLabel *label, platform::StatusPanels *statusBar)
{
    m_positionLabel = label;
    m_statusBar = statusBar;
}

void CaretReport::show(int position, bool mayWait)
{
    if (!m_positionLabel)
        return;
    if (position == m_shownPosition && m_lines.revision() == m_shownRevision)
        return;
    // The panels turn exact as soon as the count reaches the caret.
    const DisplayLines::Location location = m_lines.locate(position);
    if (mayWait && position == m_shownPosition && location.column == m_shownColumn && location.exact == m_shownExact) {
        if (location.line + 1 == m_shownLine) {
            // Same line under another revision: noting it lets the next call return before
            // locate().
            m_shownRevision = m_lines.revision();
            return;
        }
        // Only a guess replacing a guess waits.
        if (!location.exact && m_guessInterval.isActive()) {
            m_guessWaiting = true;
            return;
        }
    }
    // location.line counts from 0: an estimated 11 with column 5 reads "(~12,5)" in the label.
    const QString line = (location.exact ? QString() : QStringLiteral("~")) + QString::number(location.line + 1);
    const QString column = QString::number(location.column);
    if (m_statusBar) {
        m_statusBar->setPanelText(1, line);
        m_statusBar->setPanelText(2, column);
    }
    m_positionLabel->setText(QStringLiteral("(%1,%2)").arg(line, column));
    m_shownPosition = position;
    m_shownRevision = m_lines.revision();
    m_shownLine = location.line + 1;
    m_shownColumn = location.column;
    m_shownExact = location.exact;
    // This write supersedes any estimate held back, so the timeout need not ask.
    m_guessWaiting = false;
    if (!location.exact)
        m_guessInterval.start();
    emit shown(location.line + 1, location.column, location.exact);
}

} // namespace editor
