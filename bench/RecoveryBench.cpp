// What the recovery record costs: the same commands on a 10 MB page in a
// shown colouring editor with the record off (argument 0) and on (1).
// Opening (the whole page set and recorded), Replace All with 100 000
// matches, a paste of 1 MB at the end, and a typed key at the end.

#include "app/Documents.h"
#include "app/FindReplace.h"
#include "app/RecoveryJournal.h"
#include "editor/ColoringEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 100 000 lines of about 105 characters, each holding "Needle" once.
QString tenMegabytePage()
{
    // The filler is 92 characters, so with "Needle" (6), the line number (6) and the newline (1) a
    // line comes to 105, which the reserve below relies on.
    const QString filler = QStringLiteral(
        "текст страницы ^br^ с тегами ^url^http://site.example/page?id=15^Главная^ и словами, 2026 г.");
    QString text;
    text.reserve(100'000 * 105);
    for (int i = 0; i < 100'000; ++i)
        text += filler.left(20 + i % 40) + QStringLiteral("Needle") + filler.mid(20 + i % 40)
              + QStringLiteral("%1\n").arg(i, 6, 10, QLatin1Char('0'));
    return text;
}

// Members are destroyed in reverse order, so the journal goes before the folder it was given and
// before the window, which owns the editor as its child.
struct RecordedEditor {
    QWidget window;
    editor::ColoringEditor *edit;
    QTemporaryDir folder;
    // Null when the record is off, so each use tests it first.
    std::unique_ptr<app::RecoveryJournal> journal;

    explicit RecordedEditor(bool recorded)
    {
        edit = new editor::ColoringEditor(&window);
        edit->setGeometry(0, 0, 700, 600);
        window.resize(700, 600);
        window.show();
        QApplication::processEvents();
        if (recorded) {
            journal = std::make_unique<app::RecoveryJournal>(edit, folder.path());
            journal->start(pagePath(), true);
        }
    }

    QString pagePath() const { return folder.filePath(QStringLiteral("page.lrk")); }

    // As the Open command does, the page read from its file.
    void open(const QString &text)
    {
        // Only the first open writes the text. Later ones read the same file again and ignore the
        // argument.
        if (!QFileInfo::exists(pagePath()))
            app::WriteDocument(pagePath(), text);
        const QString read = editor::sanitizeForDocument(app::ReadDocument(pagePath()));
        // Setting the text replaces the whole document. The journal is suspended around that
        // change and then handed the page in one piece, after it is resumed.
        if (journal)
            journal->setSuspended(true);
        edit->setText(read);
        if (journal) {
            journal->setSuspended(false);
            journal->recordPage(pagePath(), true, read);
        }
    }

    // What follows an open comes after the page is written out, as a
    // member's next command does.
    void settle()
    {
        if (journal)
            journal->waitForDisk();
        QApplication::processEvents();
    }

    // Runs before any member is destroyed, so the discard still has its editor and folder.
    ~RecordedEditor()
    {
        if (journal)
            journal->discard();
    }
};

void BM_Open10MB(benchmark::State &state)
{
    RecordedEditor editor(state.range(0) == 1);
    const QString text = tenMegabytePage();
    for (auto _ : state) {
        editor.open(text);
        // Events queued by the open are handled inside the timed part, while the wait for the disk
        // below is left out.
        QApplication::processEvents();
        state.PauseTiming();
        editor.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open10MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAllIn10MB(benchmark::State &state)
{
    RecordedEditor editor(state.range(0) == 1);
    app::FindReplace finder;
    finder.setEditor(editor.edit);
    // Differs in case from the page's "Needle", so the matches depend on a search that ignores
    // case.
    finder.setFindText(QStringLiteral("needle"));
    finder.setReplaceText(QStringLiteral("pin"));
    // A modal message box would hold up replaceAll until someone answered it. The box's own event
    // loop still runs this timer, which accepts it.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    answer.start();
    const QString text = tenMegabytePage();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a fresh page, as the one before has used up the matches.
        editor.open(text);
        editor.settle();
        editor.edit->moveCursor(QTextCursor::Start);
        state.ResumeTiming();
        finder.replaceAll();
    }
}
BENCHMARK(BM_ReplaceAllIn10MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Paste1MBAtTheEndOf10MB(benchmark::State &state)
{
    RecordedEditor editor(state.range(0) == 1);
    const QString text = tenMegabytePage();
    // 1 048 576 characters, which is 9986 whole lines and 46 characters of the next.
    QGuiApplication::clipboard()->setText(text.left(1 << 20));
    for (auto _ : state) {
        state.PauseTiming();
        editor.open(text);
        editor.settle();
        editor.edit->moveCursor(QTextCursor::End);
        state.ResumeTiming();
        editor.edit->paste();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Paste1MBAtTheEndOf10MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KeyAtTheEndOf10MB(benchmark::State &state)
{
    RecordedEditor editor(state.range(0) == 1);
    // Opened once, so the page grows by one character with each key.
    editor.open(tenMegabytePage());
    editor.settle();
    editor.edit->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        QTest::keyClick(editor.edit, Qt::Key_A);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_KeyAtTheEndOf10MB)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
