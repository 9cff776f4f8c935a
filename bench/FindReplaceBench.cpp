// Replace-all on a 10 MB text with 100 000 matches, in a shown plain-text
// editor: reading the text, building the new one, setting it and the
// message box that reports the count.

#include "app/FindReplace.h"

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
    const QString filler = QStringLiteral("текст страницы ^br^ с тегами ^url^http://site.example/page?id=15^Главная^ и словами, 2026 г.");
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

    app::TFindReplace finder;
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

} // namespace
