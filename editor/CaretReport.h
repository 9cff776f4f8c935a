#pragma once

// Where the caret is, for the member: its display line in panel 1 of the
// status bar, its column in panel 2 and both in the position label. While the
// rows above the caret are still being counted (a large text just opened, a
// new width or font) the line is an estimate, marked with "~". The count of a
// long text goes through many estimates a second, of which the panels show a
// few, and the exact line at once.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace platform {
class StatusPanels;
} // namespace platform

namespace editor {

class DisplayLines;

class CaretReport : public QObject
{
    Q_OBJECT

public:
    // The line and column are read from `lines`.
    explicit CaretReport(DisplayLines &lines, QObject *parent = nullptr);

    // Nothing is shown until the label is attached; the status bar may be
    // left out.
    void attach(QLabel *label, platform::StatusPanels *statusBar);
    QLabel *label() const { return m_positionLabel; }
    bool isAttached() const { return m_positionLabel; }

    // Shows the caret at document position `position`, unless the panels
    // already show it from the same count.
    void showCaretPosition(int position) { show(position, false); }
    // The same after rows were counted in the background: a new estimate of
    // the line that replaces an estimate waits for the end of the interval
    // since the last one shown, and guessDue() then asks for the caret again.
    void showCountProgress(int position) { show(position, true); }

    // How long an estimate stays before a newer one replaces it.
    static constexpr int GuessInterval = 250;

signals:
    // The panels were written: `line` counts from 1 and is an estimate
    // unless `exact`.
    void shown(int line, int column, bool exact);
    // An estimate held back by the interval may be shown now.
    void guessDue();

private:
    void show(int position, bool mayWait);

    DisplayLines &m_lines;
    QPointer<QLabel> m_positionLabel;
    QPointer<platform::StatusPanels> m_statusBar;
    // What the panels show: the caret position and the count it was read from.
    int m_shownPosition = -1;
    quint64 m_shownRevision = 0;
    int m_shownLine = 0;
    int m_shownColumn = 0;
    bool m_shownExact = true;
    // Running from each estimate shown; an estimate from the count waits for it.
    QTimer m_guessInterval;
    bool m_guessWaiting = false;
};

} // namespace editor
