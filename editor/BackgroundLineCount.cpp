#include "editor/BackgroundLineCount.h"

#include "platform/WorkerPriority.h"

#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace editor {

namespace {

// How long after a key, a new width or a new text no new work is sent: the
// repaint comes first.
constexpr qint64 HoldMs = 150;

// A font equal to `font` with private data of its own, so that a worker
// thread does not share the font's engine cache with the GUI thread.
QFont independentCopy(const QFont &font)
{
    QFont copy(font.families());
    copy.setStyleHint(font.styleHint(), font.styleStrategy());
    if (font.pixelSize() > 0)
        copy.setPixelSize(font.pixelSize());
    else
        copy.setPointSizeF(font.pointSizeF());
    copy.setWeight(font.weight());
    copy.setStyle(font.style());
    copy.setStretch(font.stretch());
    copy.setKerning(font.kerning());
    copy.setHintingPreference(font.hintingPreference());
    copy.setCapitalization(font.capitalization());
    copy.setLetterSpacing(font.letterSpacingType(), font.letterSpacing());
    copy.setWordSpacing(font.wordSpacing());
    copy.setFixedPitch(font.fixedPitch());
    copy.setUnderline(font.underline());
    copy.setOverline(font.overline());
    copy.setStrikeOut(font.strikeOut());
    if (!font.styleName().isEmpty())
        copy.setStyleName(font.styleName());
    return copy == font ? copy : font;
}

} // namespace

// Paragraphs sent to a worker, and the rows it found for them.
struct BackgroundLineCount::Job {
    quint64 generation = 0;
    quint64 editSequence = 0; // edits from this one on came after the job was sent
    std::shared_ptr<const std::atomic<quint64>> liveGeneration;
    RowCounter::Geometry geometry;
    std::vector<int> blocks;
    // The paragraphs' texts one after another, each ending at its entry of
    // `ends`: one allocation a job rather than one a paragraph, which would
    // lie between the paragraphs' layout objects on the GUI thread's heap.
    QString text;
    std::vector<qsizetype> ends;
    std::vector<int> rows;
    bool cancelled = false;

    void run()
    {
        platform::yieldToTheGuiThread();
        RowCounter::Geometry own = geometry;
        own.font = independentCopy(geometry.font);
        RowCounter counter(own);
        rows.reserve(ends.size());
        qsizetype start = 0;
        for (const qsizetype end : ends) {
            if (liveGeneration->load(std::memory_order_relaxed) != generation) {
                cancelled = true;
                break;
            }
            rows.push_back(counter.rows(QString::fromRawData(text.constData() + start, end - start)));
            start = end;
        }
    }
};

BackgroundLineCount::BackgroundLineCount()
    : m_liveGeneration(std::make_shared<std::atomic<quint64>>(0))
{
    // One worker: laying text out takes Qt's font database lock for every
    // text item, so a second worker mostly waits on the first (measured: the
    // whole count took half again as long with two), and it would also wait
    // with the GUI thread's own layouts.
    m_pool.setMaxThreadCount(1);
    m_passTimer.setSingleShot(true);
    m_passTimer.setInterval(0);
    connect(&m_passTimer, &QTimer::timeout, this, &BackgroundLineCount::passDue);
}

BackgroundLineCount::~BackgroundLineCount()
{
    // Workers stop at their next paragraph; what they post back is dropped
    // with this object.
    m_liveGeneration->store(~quint64(0));
    m_pool.clear();
    m_pool.waitForDone();
}

void BackgroundLineCount::schedulePass()
{
    if (!m_passTimer.isActive() || m_passTimer.interval() > 0)
        m_passTimer.start(0);
}

void BackgroundLineCount::holdForTyping()
{
    m_heldSince.start();
}

void BackgroundLineCount::restart()
{
    ++m_generation;
    m_liveGeneration->store(m_generation);
    m_heldSince.start();
    // Jobs still out belong to the old generation: no edit needs to move them.
    m_editsBase += m_edits.size();
    m_edits.clear();
}

void BackgroundLineCount::noteEdit(int first, int oldLast, int newLast)
{
    if (m_jobsInFlight > 0)
        m_edits.push_back({first, oldLast, newLast});
}

int BackgroundLineCount::jobsWanted()
{
    const qint64 heldFor = m_heldSince.isValid() ? m_heldSince.elapsed() : HoldMs;
    if (heldFor < HoldMs) {
        m_passTimer.start(int(HoldMs - heldFor));
        return 0;
    }
    // Enough jobs queued that no worker waits for the GUI thread.
    return std::max(0, 2 * m_pool.maxThreadCount() - m_jobsInFlight);
}

void BackgroundLineCount::send(const QTextBlock &first, std::vector<int> blocks, qsizetype chars,
                               const RowCounter::Geometry &geometry)
{
    auto job = std::make_shared<Job>();
    job->generation = m_generation;
    job->editSequence = m_editsBase + m_edits.size();
    job->liveGeneration = m_liveGeneration;
    job->geometry = geometry;
    job->blocks = std::move(blocks);
    job->text.reserve(chars);
    job->ends.reserve(job->blocks.size());
    const auto eachBlock = [&](auto &&use) {
        QTextBlock b = first;
        int number = job->blocks.empty() ? 0 : job->blocks.front();
        for (const int wanted : job->blocks) {
            for (; number < wanted && b.isValid(); ++number)
                b = b.next();
            use(b);
        }
    };
    eachBlock([&](const QTextBlock &b) {
        job->text += b.text();
        job->ends.push_back(job->text.size());
    });
    // Qt's layout gives every paragraph a layout object the first time
    // the width changes, all at once; making them here, a job at a time,
    // keeps that change as quick as the later ones. They are made in a
    // loop of their own, after the job's lists and text: Qt's relayout at
    // every new width walks every block's layout, and runs markedly
    // faster over layouts that lie one after another on the heap than
    // over layouts with copies of text between them.
    eachBlock([](const QTextBlock &b) { b.layout(); });
    ++m_jobsInFlight;
    m_pool.start([this, job] {
        job->run();
        QMetaObject::invokeMethod(
            this, [this, job] { finish(job); }, Qt::QueuedConnection);
    });
}

void BackgroundLineCount::finish(const std::shared_ptr<Job> &job)
{
    --m_jobsInFlight;
    const bool current = job->generation == m_generation && !job->cancelled;
    if (current) {
        // Blocks move with the edits made since the job was sent; a block
        // that an edit replaced is counted again from its new text.
        const std::size_t firstEdit = std::size_t(job->editSequence - m_editsBase);
        for (int &index : job->blocks) {
            for (std::size_t e = firstEdit; e < m_edits.size() && index >= 0; ++e) {
                const BlockEdit &edit = m_edits[e];
                if (index > edit.oldLast)
                    index += edit.newLast - edit.oldLast;
                else if (index >= edit.first)
                    index = -1;
            }
        }
    }
    if (m_jobsInFlight == 0) {
        m_editsBase += m_edits.size();
        m_edits.clear();
    }
    emit returned(current, job->blocks, job->rows);
}

} // namespace editor
