// Figures for the lexer, one full repaint of a large editor, and typing at
// the end of a 10 MB document with word wrap on.

#include "editor/LineLayout.h"
#include "editor/Memo.h"
#include "markup/Lexer.h"
#include "platform/Cp1251Text.h"
#include "platform/DisplayLines.h"
#include "platform/StatusPanels.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QRandomGenerator>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

// Tag-dense page text: short and long lines, Cyrillic, every kind of run.
QString tagDenseText(qsizetype targetSize)
{
    const QStringList pieces = {
        QStringLiteral("^url^http://site.example/page?id=15^Главная^"), QStringLiteral("^br^"),
        QStringLiteral("^u:guest^"), QStringLiteral("^jpg123^Кот^"), QStringLiteral("^r15^"),
        QStringLiteral("^run:Scroll:FFFFFF:left:100:000000^Привет всем^"), QStringLiteral("текст"),
        QStringLiteral("2026"), QStringLiteral("^pngo7:64^Лого^"), QStringLiteral("слово,"),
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
    editor::TMemo *memo;
    platform::StatusPanels *status;
    QLabel *label;

    Editor(int width, int height)
    {
        memo = new editor::TMemo(&window);
        QFont font(QStringLiteral("Lucida Console"));
        font.setFamilies({QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono")});
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSize(10);
        memo->setEditorFont(font);
        memo->setGeometry(0, 0, width, height);
        status = new platform::StatusPanels({{450, Qt::AlignLeft}, {30, Qt::AlignHCenter},
                                             {30, Qt::AlignHCenter}, {50, Qt::AlignRight}},
                                            &window);
        label = new QLabel(&window);
        label->hide();
        memo->attachPositionLabel(label, status);
        window.resize(width, height);
        window.show();
        QApplication::processEvents();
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
    editor.memo->setPlainText(tagDenseText(200'000));
    editor.memo->verticalScrollBar()->setValue(500);
    for (auto _ : state)
        editor.memo->viewport()->repaint();
    state.counters["rows"] = double(editor.memo->viewport()->height() / QFontMetrics(editor.memo->font()).lineSpacing());
}
BENCHMARK(BM_FullRepaint1280x1024)->Unit(benchmark::kMillisecond);

// Loading 10 MB and counting every display row of it, as after opening a file.
void BM_Load10MBAndCountRows(benchmark::State &state)
{
    Editor editor(1280, 1024);
    const QString text = tagDenseText(10 << 20);
    for (auto _ : state) {
        editor.memo->setPlainText(text);
        editor.memo->displayLines().completeNow();
    }
    state.counters["lines"] = editor.memo->LineCount();
    state.counters["blocks"] = editor.memo->document()->blockCount();
}
BENCHMARK(BM_Load10MBAndCountRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// Recounting every row after the window's width changed.
void BM_Recount10MBAfterResize(benchmark::State &state)
{
    Editor editor(1280, 1024);
    editor.memo->setPlainText(tagDenseText(10 << 20));
    editor.memo->displayLines().completeNow();
    int width = 1280;
    for (auto _ : state) {
        width = width == 1280 ? 1000 : 1280;
        editor.memo->resize(width, 1024);
        QApplication::processEvents();
        editor.memo->displayLines().completeNow();
    }
}
BENCHMARK(BM_Recount10MBAfterResize)->Unit(benchmark::kMillisecond)->Iterations(4);

// Each iteration types one character at the end: the key goes down and up,
// the caret panels are updated and the repaint is done.
void typeAtTheEnd(Editor &editor, benchmark::State &state)
{
    editor.memo->setFocus();
    editor.memo->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(editor.memo, &press);
        QApplication::sendEvent(editor.memo, &release);
        editor.memo->viewport()->repaint();
    }
    state.counters["caretLine"] = editor.status->panelText(1).toDouble();
}

// One keystroke at the end of 10 MB with word wrap on: the character goes in,
// the caret panels are updated and the repaint is done.
void BM_KeystrokeAtEndOf10MB(benchmark::State &state)
{
    Editor editor(1280, 1024);
    editor.memo->setPlainText(tagDenseText(10 << 20));
    editor.memo->displayLines().completeNow();
    typeAtTheEnd(editor, state);
    state.counters["lines"] = editor.memo->LineCount();
}
BENCHMARK(BM_KeystrokeAtEndOf10MB)->Unit(benchmark::kMillisecond);

// One keystroke at the end of a single 100 000-character paragraph that
// wraps into well over a thousand rows.
void BM_KeystrokeInLongParagraph(benchmark::State &state)
{
    Editor editor(1280, 1024);
    editor.memo->setPlainText(tagDenseText(100'000).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    typeAtTheEnd(editor, state);
}
BENCHMARK(BM_KeystrokeInLongParagraph)->Unit(benchmark::kMillisecond);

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
