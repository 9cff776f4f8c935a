// Replace-all on a 10 MB text with 100 000 matches, in a shown plain-text
// editor: reading the text, building the new one, setting it and the
// message box that reports the count. Find Next in the same text, from
// match to match and to a match at the far end.

#include "app/FindReplace.h"
#include "editor/ColoringEditor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int MatchCount = 100'000;

// 100 000 lines of 105 characters, each holding "Needle" once.
QString haystack()
{
    const QString filler = QStringLiteral(
        "текст страницы ^br^ с тегами ^url^http://site.example/page?id=15^Главная^ и словами, 2026 г.");
    QString text;
    text.reserve(MatchCount * 105);
    for (int i = 0; i < MatchCount; ++i) {
        text += filler.left(20 + i % 40);
        text += QStringLiteral("Needle");
        text += filler.mid(20 + i % 40);
        text += QStringLiteral("%1\n").arg(i, 6, 10, QLatin1Char('0'));
    }
    return text;
}

void BM_ReplaceAll100kMatchesIn10MB(benchmark::State &state)
{
    QWidget window;
    auto *edit = new QPlainTextEdit(&window);
    edit->setGeometry(0, 0, 1280, 1024);
    window.resize(1280, 1024);
    window.show();
    QApplication::processEvents();

    app::FindReplace finder;
    finder.setEditor(edit);
    finder.setFindText(QStringLiteral("needle"));
    finder.setReplaceText(QStringLiteral("pin"));

    // Answers the count box as soon as it is up.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    answer.start();

    const QString text = haystack();
    qsizetype replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit->setPlainText(text);
        edit->moveCursor(QTextCursor::Start);
        state.ResumeTiming();
        replaced = finder.replaceAll();
    }
    if (replaced != MatchCount)
        state.SkipWithError("not every match was replaced");
    state.counters["matches"] = double(replaced);
    state.counters["MB"] = double(text.size()) / (1 << 20);
}
BENCHMARK(BM_ReplaceAll100kMatchesIn10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// A colouring editor in a shown 700 × 600 window.
editor::ColoringEditor *shownEditor(QWidget &window)
{
    auto *widget = new editor::ColoringEditor(&window);
    widget->setGeometry(0, 0, 700, 600);
    window.resize(700, 600);
    window.show();
    QApplication::processEvents();
    return widget;
}

// Presses of Find Next that walk from one match to the next, downward and
// upward, in the colouring editor holding the 10 MB text.
void BM_FindNextNearbyIn10MB(benchmark::State &state)
{
    const bool down = state.range(0) == 1;
    QWidget window;
    editor::ColoringEditor *widget = shownEditor(window);
    widget->setPlainText(haystack());
    widget->moveCursor(QTextCursor::End);
    widget->moveCursor(down ? QTextCursor::Start : QTextCursor::End);

    app::FindReplace finder;
    finder.setEditor(widget);
    finder.setFindText(QStringLiteral("needle"));
    finder.setDirection(down ? app::SearchDirection::Down : app::SearchDirection::Up);
    // Starts again at the other end before the matches run out.
    int presses = 0;
    for (auto _ : state) {
        if (++presses == MatchCount) {
            state.PauseTiming();
            widget->moveCursor(down ? QTextCursor::Start : QTextCursor::End);
            presses = 1;
            state.ResumeTiming();
        }
        if (!finder.findNext())
            state.SkipWithError("no match");
    }
}
BENCHMARK(BM_FindNextNearbyIn10MB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One press of Find Next from the start of the 10 MB text to its only match,
// on its last line, as a whole word in any case.
void BM_FindNextFarIn10MB(benchmark::State &state)
{
    QWidget window;
    editor::ColoringEditor *widget = shownEditor(window);
    widget->setPlainText(haystack() + QStringLiteral("The Last straw\n"));

    app::FindReplace finder;
    finder.setEditor(widget);
    finder.setFindText(QStringLiteral("last"));
    finder.setWholeWord(true);
    finder.setDirection(app::SearchDirection::Down);
    for (auto _ : state) {
        state.PauseTiming();
        widget->moveCursor(QTextCursor::Start);
        state.ResumeTiming();
        finder.findNext();
    }
    if (widget->textCursor().selectedText().compare(QStringLiteral("last"), Qt::CaseInsensitive) != 0)
        state.SkipWithError("the match was not selected");
}
BENCHMARK(BM_FindNextFarIn10MB)->Unit(benchmark::kMillisecond);

} // namespace
