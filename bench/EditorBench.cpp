// Figures for the lexer, one full repaint of a large editor, typing in a
// 10 MB document with word wrap on, how long the window stalls while the
// display rows of such a page are counted, and the memory it holds.

#include "editor/LineLayout.h"
#include "editor/ColoringEditor.h"
#include "editor/HunspellEngine.h"
#include "editor/SpellChecker.h"
#include "markup/Lexer.h"
#include "platform/Cp1251Text.h"
#include "editor/DisplayLines.h"
#include "platform/StatusPanels.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <ctime>

namespace {

// Tag-dense page text: short and long lines, Cyrillic, every kind of run.
QString tagDenseText(qsizetype targetSize)
{
    const QStringList pieces = {
        QStringLiteral("^url^http://site.example/page?id=15^Главная^"),
        QStringLiteral("^br^"),
        QStringLiteral("^u:guest^"),
        QStringLiteral("^jpg123^Кот^"),
        QStringLiteral("^r15^"),
        QStringLiteral("^run:Scroll:FFFFFF:left:100:000000^Привет всем^"),
        QStringLiteral("текст"),
        QStringLiteral("2026"),
        QStringLiteral("^pngo7:64^Лого^"),
        QStringLiteral("слово,"),
    };
    QRandomGenerator random(1);
    QString text;
    text.reserve(targetSize + 1024);
    while (text.size() < targetSize) {
        // Most lines fit on a row; one in five is a paragraph that wraps.
        const int words = random.bounded(5) == 0 ? random.bounded(20, 60) : random.bounded(1, 6);
        for (int w = 0; w < words; ++w)
            text += pieces[random.bounded(int(pieces.size()))] + QLatin1Char(' ');
        text += QLatin1Char('\n');
    }
    return text;
}

struct Editor {
    QWidget window;
    editor::ColoringEditor *widget;
    platform::StatusPanels *status;
    QLabel *label;

    Editor(int width, int height)
    {
        widget = new editor::ColoringEditor(&window);
        QFont font(QStringLiteral("Lucida Console"));
        font.setFamilies({QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono")});
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSize(10);
        widget->setEditorFont(font);
        widget->setGeometry(0, 0, width, height);
        status = new platform::StatusPanels(
            {{450, Qt::AlignLeft}, {30, Qt::AlignHCenter}, {30, Qt::AlignHCenter}, {50, Qt::AlignRight}}, &window);
        label = new QLabel(&window);
        label->hide();
        widget->attachPositionLabel(label, status);
        window.resize(width, height);
        window.show();
        QApplication::processEvents();
    }
    // The 10 MB tag-dense page with every row counted and the editor focused,
    // the caret at the end when asked.
    void openCounted10MB(bool caretAtEnd)
    {
        widget->setPlainText(tagDenseText(10 << 20));
        widget->displayLines().completeNow();
        widget->setFocus();
        if (caretAtEnd) {
            widget->moveCursor(QTextCursor::End);
            QApplication::processEvents();
        }
    }
};

void BM_LexerThroughput(benchmark::State &state)
{
    const std::string text = platform::toCp1251(tagDenseText(4 << 20));
    std::int64_t words = 0;
    for (auto _ : state) {
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            while (!line.empty()) {
                std::string_view separators, word;
                markup::SplitRuns(line, separators, word);
                if (!word.empty())
                    words += int(markup::ClassifyWord(word));
            }
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_LexerThroughput)->Unit(benchmark::kMillisecond);

void BM_FullRepaint1280x1024(benchmark::State &state)
{
    Editor editor(1280, 1024);
    editor.widget->setPlainText(tagDenseText(200'000));
    editor.widget->verticalScrollBar()->setValue(500);
    for (auto _ : state)
        editor.widget->viewport()->repaint();
    state.counters["rows"] = double(editor.widget->viewport()->height()
                                    / QFontMetrics(editor.widget->font()).lineSpacing());
}
BENCHMARK(BM_FullRepaint1280x1024)->Unit(benchmark::kMillisecond);

// Loading 10 MB and counting every display row of it, as after opening a file.
void BM_Load10MBAndCountRows(benchmark::State &state)
{
    Editor editor(1280, 1024);
    const QString text = tagDenseText(10 << 20);
    for (auto _ : state) {
        editor.widget->setPlainText(text);
        editor.widget->displayLines().completeNow();
    }
    state.counters["lines"] = editor.widget->lineCount();
    state.counters["blocks"] = editor.widget->document()->blockCount();
}
BENCHMARK(BM_Load10MBAndCountRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// Recounting every row after the window's width changed.
void BM_Recount10MBAfterResize(benchmark::State &state)
{
    Editor editor(1280, 1024);
    editor.widget->setPlainText(tagDenseText(10 << 20));
    editor.widget->displayLines().completeNow();
    int width = 1280;
    for (auto _ : state) {
        width = width == 1280 ? 1000 : 1280;
        editor.widget->resize(width, 1024);
        QApplication::processEvents();
        editor.widget->displayLines().completeNow();
    }
}
BENCHMARK(BM_Recount10MBAfterResize)->Unit(benchmark::kMillisecond)->Iterations(4);

// Each iteration types one character at `where`: the key goes down and up,
// the caret panels are updated and the repaint is done.
void typeAt(Editor &editor, benchmark::State &state, QTextCursor::MoveOperation where)
{
    editor.widget->setFocus();
    editor.widget->moveCursor(where);
    QApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(editor.widget, &press);
        QApplication::sendEvent(editor.widget, &release);
        editor.widget->viewport()->repaint();
    }
    state.counters["caretLine"] = editor.status->panelText(1).toDouble();
}

// One keystroke at the end of 10 MB with word wrap on: the character goes in,
// the caret panels are updated and the repaint is done.
void BM_KeystrokeAtEndOf10MB(benchmark::State &state)
{
    Editor editor(1280, 1024);
    editor.widget->setPlainText(tagDenseText(10 << 20));
    editor.widget->displayLines().completeNow();
    typeAt(editor, state, QTextCursor::End);
    state.counters["lines"] = editor.widget->lineCount();
}
BENCHMARK(BM_KeystrokeAtEndOf10MB)->Unit(benchmark::kMillisecond);

// One keystroke at the end of a single 100 000-character paragraph that
// wraps into well over a thousand rows.
void BM_KeystrokeInLongParagraph(benchmark::State &state)
{
    Editor editor(1280, 1024);
    editor.widget->setPlainText(tagDenseText(100'000).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    typeAt(editor, state, QTextCursor::End);
}
BENCHMARK(BM_KeystrokeInLongParagraph)->Unit(benchmark::kMillisecond);

// The spelling check with the system's dictionaries, loaded before timing.
bool loadSpelling(editor::SpellChecker &checker, benchmark::State &state)
{
    if (!checker.isAvailable()) {
        state.SkipWithError("no hunspell dictionaries");
        return false;
    }
    while (!checker.isReady())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return true;
}

// The keystroke benches with the spelling check off (0) and on (1), side by
// side in one run; each key makes a new word to look up.
void BM_KeystrokeSpelling(benchmark::State &state)
{
    Editor editor(1280, 1024);
    editor::SpellChecker checker(editor::hunspellSource());
    if (!loadSpelling(checker, state))
        return;
    editor.widget->setSpellChecker(&checker);
    editor.widget->setSpellCheckEnabled(state.range(1) != 0);
    if (state.range(0) == 0) {
        editor.widget->setPlainText(tagDenseText(10 << 20));
        editor.widget->displayLines().completeNow();
    } else {
        editor.widget->setPlainText(tagDenseText(100'000).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    typeAt(editor, state, QTextCursor::End);
}
BENCHMARK(BM_KeystrokeSpelling)
    ->ArgNames({"longParagraph", "spelling"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Suggestions for a misspelt Russian and English word, as the context menu
// asks for them.
void BM_SpellingSuggestions(benchmark::State &state)
{
    editor::SpellChecker checker(editor::hunspellSource());
    if (!loadSpelling(checker, state))
        return;
    const QString word = state.range(0) == 0 ? QStringLiteral("ошибкаме") : QStringLiteral("wrnog");
    const editor::SpellLanguage language = state.range(0) == 0 ? editor::SpellLanguage::Russian
                                                               : editor::SpellLanguage::English;
    for (auto _ : state)
        benchmark::DoNotOptimize(checker.suggestions(word, language));
}
BENCHMARK(BM_SpellingSuggestions)->ArgName("english")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The width and height of the window in the key-latency figures below.
constexpr int NarrowWidth = 700;
constexpr int NarrowHeight = 600;

double elapsedMs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// CPU time of the calling (GUI) thread: unlike wall time, not lengthened by
// other processes on a busy machine.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Keys typed at a steady pace while the event loop runs in between, as a
// member types: each key's latency is how late the loop took it (a long
// step of other work delays it) plus the time from its press to the end of
// the repaint it causes.
struct Latencies {
    std::vector<double> keys;
    double longestStepCpuMs = 0; // GUI-thread CPU of the longest key
    double loopCpuMs = 0;        // GUI-thread CPU between the keys

    double percentile(double p) const
    {
        if (keys.empty())
            return 0;
        std::vector<double> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(p * double(sorted.size())))];
    }
    double max() const { return keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end()); }
    int over(double ms) const
    {
        return int(std::count_if(keys.begin(), keys.end(), [ms](double k) { return k > ms; }));
    }

    void report(benchmark::State &state) const
    {
        state.counters["p90_ms"] = percentile(0.9);
        state.counters["max_ms"] = max();
        state.counters["over50ms"] = over(50);
        state.counters["keys"] = double(keys.size());
        state.counters["key_cpu_max_ms"] = longestStepCpuMs;
        state.counters["loop_cpu_ms"] = loopCpuMs;
    }
};

void sendKey(QWidget *to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QApplication::sendEvent(to, &release);
}

// Runs the event loop until `done` says so or `ms` have passed, idling when
// there is nothing to do. A 1 ms timer notes the longest gap between two of
// its ticks: the longest one piece of work held the loop.
double runLoop(double ms, const std::function<bool()> &done = {})
{
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer clock;
    clock.start();
    double last = 0;
    double longestGap = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const double now = elapsedMs(clock);
        longestGap = std::max(longestGap, now - last);
        last = now;
        if (now >= ms || (done && done()))
            loop.quit();
    });
    tick.start();
    loop.exec();
    return longestGap;
}

Latencies typeAtPace(Editor &editor, int keys, int intervalMs)
{
    Latencies result;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < keys; ++i) {
        const double due = double(i + 1) * intervalMs;
        // The loop runs until the key is due; work that holds it past that
        // moment makes the key wait.
        const double cpu = threadCpuMs();
        runLoop(due - elapsedMs(clock));
        const double loopCpu = threadCpuMs() - cpu;
        const double late = std::max(0.0, elapsedMs(clock) - due);
        QElapsedTimer keyClock;
        keyClock.start();
        const double keyCpu = threadCpuMs();
        sendKey(editor.widget, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        editor.widget->viewport()->repaint();
        result.longestStepCpuMs = std::max(result.longestStepCpuMs, threadCpuMs() - keyCpu);
        result.loopCpuMs += loopCpu;
        result.keys.push_back(late + elapsedMs(keyClock));
    }
    return result;
}

// Runs the event loop until the rows of the whole text are counted, or 20 s
// have passed, noting the panel's text as it changes and the longest step.
struct CountWatch {
    double longestStepMs = 0;
    double completeMs = -1;
    std::vector<std::pair<double, QString>> panel; // (time, panel 1) at each change
};

CountWatch watchCount(Editor &editor, const QElapsedTimer &since)
{
    CountWatch watch;
    watch.panel.push_back({elapsedMs(since), editor.status->panelText(1)});
    const auto note = [&] {
        if (editor.status->panelText(1) != watch.panel.back().second)
            watch.panel.push_back({elapsedMs(since), editor.status->panelText(1)});
    };
    watch.longestStepMs = runLoop(20'000, [&] {
        note();
        return editor.widget->displayLines().isComplete();
    });
    watch.completeMs = elapsedMs(since);
    // Results still on their way to the panels.
    runLoop(50);
    note();
    return watch;
}

// When panel 1 first showed the caret's true line and kept it, in ms since
// the watch began, or -1.
double exactSince(Editor &editor, const CountWatch &watch)
{
    const QString exact = QString::number(editor.widget->caretLine() + 1);
    if (watch.panel.empty() || watch.panel.back().second != exact)
        return -1;
    std::size_t first = watch.panel.size() - 1;
    while (first > 0 && watch.panel[first - 1].second == exact)
        --first;
    return watch.panel[first].first;
}

// The same at the start of a page of 10 and of 50 MB, its rows counted by
// the workers as after an Open: above every other paragraph a key costs
// the same whatever the page's length.
void BM_KeystrokeAtStart(benchmark::State &state)
{
    Editor editor(1280, 1024);
    editor.widget->setPlainText(tagDenseText(qsizetype(state.range(0)) << 20));
    runLoop(120'000, [&] { return editor.widget->displayLines().isComplete(); });
    typeAt(editor, state, QTextCursor::Start);
}
BENCHMARK(BM_KeystrokeAtStart)->ArgName("MB")->Arg(10)->Arg(50)->Iterations(500)->Unit(benchmark::kMillisecond);

// Keys right after a 10 MB page is opened in a 700-pixel window with word
// wrap on, while its rows are still being counted.
void BM_TypingRightAfterOpen10MB(benchmark::State &state)
{
    Editor editor(NarrowWidth, NarrowHeight);
    const QString text = tagDenseText(10 << 20);
    editor.widget->setFocus();
    Latencies latencies;
    for (auto _ : state) {
        editor.widget->setPlainText(text);
        latencies = typeAtPace(editor, 150, 33);
    }
    latencies.report(state);
}
BENCHMARK(BM_TypingRightAfterOpen10MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// A new width for a 10 MB page whose rows were counted in the background,
// as after an Open: Qt lays every paragraph out again over the layout objects
// the count made, and the rows on screen are repainted. Each iteration also
// lets the recount finish, untimed.
void BM_WidthChangeAfterBackgroundCount10MB(benchmark::State &state)
{
    Editor editor(NarrowWidth, NarrowHeight);
    editor.widget->setPlainText(tagDenseText(10 << 20));
    const auto countInBackground = [&] {
        while (!editor.widget->displayLines().isComplete())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    countInBackground();
    int width = NarrowWidth;
    for (auto _ : state) {
        width = width == NarrowWidth ? NarrowWidth - 98 : NarrowWidth;
        editor.widget->resize(width, NarrowHeight);
        editor.widget->viewport()->repaint();
        state.PauseTiming();
        countInBackground();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WidthChangeAfterBackgroundCount10MB)->Unit(benchmark::kMillisecond)->Iterations(40);

// Keys in the 2 s after the window's width changed, the caret at the end.
void BM_TypingAfterWidthChange10MB(benchmark::State &state)
{
    Editor editor(NarrowWidth, NarrowHeight);
    editor.openCounted10MB(true);
    Latencies latencies;
    for (auto _ : state) {
        editor.widget->resize(NarrowWidth - 60, NarrowHeight);
        latencies = typeAtPace(editor, 60, 33);
    }
    latencies.report(state);
}
BENCHMARK(BM_TypingAfterWidthChange10MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// A width change with the caret at the end of 10 MB: the longest the event
// loop is held at once while the rows are recounted, and when the line
// panel shows the caret's true line.
void BM_ExactLineAfterWidthChange10MB(benchmark::State &state)
{
    Editor editor(NarrowWidth, NarrowHeight);
    editor.openCounted10MB(true);
    CountWatch watch;
    double exactMs = -1;
    double resizeCpuMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuMs();
        editor.widget->resize(NarrowWidth - 60, NarrowHeight);
        resizeCpuMs = threadCpuMs() - cpu;
        const double resizeMs = elapsedMs(clock);
        watch = watchCount(editor, clock);
        watch.longestStepMs = std::max(watch.longestStepMs, resizeMs);
        exactMs = exactSince(editor, watch);
    }
    state.counters["longest_step_ms"] = watch.longestStepMs;
    state.counters["resize_cpu_ms"] = resizeCpuMs;
    state.counters["exact_after_ms"] = exactMs;
    state.counters["counted_after_ms"] = watch.completeMs;
}
BENCHMARK(BM_ExactLineAfterWidthChange10MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ctrl+End right after opening a 10 MB page: the key itself (press, release
// and repaint), then when the line panel shows the true last line.
void BM_CtrlEndAfterOpen10MB(benchmark::State &state)
{
    Editor editor(NarrowWidth, NarrowHeight);
    const QString text = tagDenseText(10 << 20);
    editor.widget->setFocus();
    double keyMs = 0;
    double keyCpuMs = 0;
    CountWatch watch;
    double exactMs = -1;
    for (auto _ : state) {
        editor.widget->setPlainText(text);
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuMs();
        sendKey(editor.widget, Qt::Key_End, Qt::ControlModifier);
        editor.widget->viewport()->repaint();
        keyMs = elapsedMs(clock);
        keyCpuMs = threadCpuMs() - cpu;
        state.SetIterationTime(keyMs / 1000);
        watch = watchCount(editor, clock);
        exactMs = exactSince(editor, watch);
    }
    state.counters["key_ms"] = keyMs;
    state.counters["key_cpu_ms"] = keyCpuMs;
    state.counters["longest_step_ms"] = watch.longestStepMs;

    state.counters["exact_after_ms"] = exactMs;
}
BENCHMARK(BM_CtrlEndAfterOpen10MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Ctrl+Home and Ctrl+End in a 10 MB page whose rows are all counted.
void BM_CtrlHomeCtrlEndCounted10MB(benchmark::State &state)
{
    Editor editor(NarrowWidth, NarrowHeight);
    editor.openCounted10MB(false);
    bool end = false;
    for (auto _ : state) {
        end = !end;
        sendKey(editor.widget, end ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        editor.widget->viewport()->repaint();
    }
}
BENCHMARK(BM_CtrlHomeCtrlEndCounted10MB)->Unit(benchmark::kMillisecond);

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// What the process holds after a 10 MB page is opened in the editor, its
// rows counted by the workers and its end shown, and again after a width
// change. Qt keeps a layout object for every paragraph from the first width
// change on; the row count makes them as it goes. Run each alone
// (--benchmark_filter=BM_MemoryWith10MBPage/) so other figures' leftovers do
// not count.
void BM_MemoryWith10MBPage(benchmark::State &state)
{
    const qint64 before = residentKb();
    qint64 opened = 0;
    qint64 after = 0;
    for (auto _ : state) {
        Editor editor(NarrowWidth, NarrowHeight);
        {
            const QString text = tagDenseText(10 << 20);
            editor.widget->setText(text);
        }
        runLoop(60'000, [&] { return editor.widget->displayLines().isComplete(); });
        editor.widget->moveCursor(QTextCursor::End);
        editor.widget->viewport()->repaint();
        opened = residentKb();
        editor.widget->resize(NarrowWidth - 60, NarrowHeight);
        editor.widget->displayLines().completeNow();
        editor.widget->viewport()->repaint();
        after = residentKb();
    }
    state.counters["rss_before_MB"] = double(before) / 1024;
    state.counters["page_MB"] = double(opened - before) / 1024;
    state.counters["page_after_resize_MB"] = double(after - before) / 1024;
}
BENCHMARK(BM_MemoryWith10MBPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same page in a bare QPlainTextEdit, for comparison.
void BM_MemoryWith10MBPagePlainEdit(benchmark::State &state)
{
    const qint64 before = residentKb();
    qint64 opened = 0;
    qint64 after = 0;
    for (auto _ : state) {
        QWidget window;
        auto *edit = new QPlainTextEdit(&window);
        edit->setGeometry(0, 0, NarrowWidth, NarrowHeight);
        window.resize(NarrowWidth, NarrowHeight);
        window.show();
        QApplication::processEvents();
        edit->setPlainText(tagDenseText(10 << 20));
        edit->moveCursor(QTextCursor::End);
        edit->viewport()->repaint();
        opened = residentKb();
        edit->resize(NarrowWidth - 60, NarrowHeight);
        edit->viewport()->repaint();
        after = residentKb();
    }
    state.counters["rss_before_MB"] = double(before) / 1024;
    state.counters["page_MB"] = double(opened - before) / 1024;
    state.counters["page_after_resize_MB"] = double(after - before) / 1024;
}
BENCHMARK(BM_MemoryWith10MBPagePlainEdit)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
