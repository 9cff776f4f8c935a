#include "editor/CaretReport.h"

#include "editor/DisplayLines.h"
#include "platform/StatusPanels.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using editor::CaretReport;
using editor::DisplayLines;

// The caret report on its own, fed as the editor feeds it: which new line
// waits for the interval since the last estimate shown, and which is shown
// at once.
class CaretReportTest : public QObject
{
    Q_OBJECT

private:
    struct Fixture {
        QWidget window;
        QPlainTextEdit *edit;
        DisplayLines *lines;
        platform::StatusPanels *status;
        QLabel *label;
        CaretReport *report;
        int position = 0; // where the caret is
    };

    // Long wrapped paragraphs, far more than locate() counts itself: the line
    // of the last paragraph is an estimate until the count is done. The
    // report is fed by the test alone, not by the count's signals.
    static std::unique_ptr<Fixture> makeReport()
    {
        auto f = std::make_unique<Fixture>();
        f->edit = new QPlainTextEdit(&f->window);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(10);
        f->edit->setFont(font);
        f->edit->setGeometry(0, 0, 700, 300);
        f->lines = new DisplayLines(f->edit);
        f->status = new platform::StatusPanels(
            {{450, Qt::AlignLeft}, {30, Qt::AlignHCenter}, {30, Qt::AlignHCenter}, {50, Qt::AlignRight}}, &f->window);
        f->status->setGeometry(0, 300, 700, 30);
        f->label = new QLabel(&f->window);
        f->label->hide();
        f->report = new CaretReport(*f->lines, &f->window);
        f->report->attach(f->label, f->status);
        Fixture *raw = f.get();
        QObject::connect(f->report, &CaretReport::guessDue, f->report,
                         [raw] { raw->report->showCaretPosition(raw->position); });
        f->window.resize(700, 340);
        f->window.show();
        if (!QTest::qWaitForWindowExposed(&f->window))
            qFatal("report window not exposed");
        f->edit->setPlainText(QString(QStringLiteral("word ")).repeated(600).append(QLatin1Char('\n')).repeated(300));
        f->position = f->edit->document()->lastBlock().previous().position();
        return f;
    }

    static QString shownLine(const DisplayLines::Location &location)
    {
        return (location.exact ? QString() : QStringLiteral("~")) + QString::number(location.line + 1);
    }

private slots:
    // After an estimate is shown, the line at the same caret changes: a new
    // estimate from the count waits for the interval; an exact line, or a
    // caret update, is shown at once.
    void newLineWithinTheInterval_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("fromCount");
        QTest::addColumn<bool>("waits");
        QTest::newRow("count's new estimate") << QStringLiteral("width") << true << true;
        QTest::newRow("count's exact line") << QStringLiteral("count") << true << false;
        QTest::newRow("caret update's new estimate") << QStringLiteral("width") << false << false;
    }

    void newLineWithinTheInterval()
    {
        QFETCH(QString, change);
        QFETCH(bool, fromCount);
        QFETCH(bool, waits);
        auto f = makeReport();
        QSignalSpy shown(f->report, &CaretReport::shown);
        QSignalSpy guessDue(f->report, &CaretReport::guessDue);
        QElapsedTimer sinceGuess;
        sinceGuess.start();
        f->report->showCaretPosition(f->position);
        QCOMPARE(shown.count(), 1);
        QVERIFY2(!shown.first().at(2).toBool(), "the text is too short to give an estimate");
        const QString guess = f->status->panelText(1);
        QVERIFY2(guess.startsWith(QLatin1Char('~')), qPrintable(guess));
        QCOMPARE(f->status->panelText(2), QStringLiteral("0"));
        QCOMPARE(f->label->text(), QStringLiteral("(%1,0)").arg(guess));

        if (change == QLatin1String("width"))
            f->edit->resize(400, f->edit->height());
        else
            f->lines->completeNow();
        const DisplayLines::Location next = f->lines->locate(f->position);
        QCOMPARE(next.column, 0);
        QCOMPARE(next.exact, change == QLatin1String("count"));
        QVERIFY2(shownLine(next) != guess, qPrintable(guess));

        if (fromCount)
            f->report->showCountProgress(f->position);
        else
            f->report->showCaretPosition(f->position);
        if (waits) {
            QCOMPARE(shown.count(), 1);
            QCOMPARE(f->status->panelText(1), guess);
            QCOMPARE(f->label->text(), QStringLiteral("(%1,0)").arg(guess));
            QVERIFY(guessDue.wait(10 * CaretReport::GuessInterval));
            QVERIFY2(sinceGuess.elapsed() >= CaretReport::GuessInterval * 9 / 10,
                     qPrintable(QStringLiteral("shown after %1 ms").arg(sinceGuess.elapsed())));
        }
        QCOMPARE(shown.count(), 2);
        const DisplayLines::Location now = f->lines->locate(f->position);
        QCOMPARE(shown.last().at(0).toInt(), now.line + 1);
        QCOMPARE(shown.last().at(1).toInt(), 0);
        QCOMPARE(shown.last().at(2).toBool(), now.exact);
        QCOMPARE(f->status->panelText(1), shownLine(now));
        QCOMPARE(f->label->text(), QStringLiteral("(%1,0)").arg(shownLine(now)));
        if (!waits) {
            // Nothing was held back, so the interval's end asks for nothing.
            QVERIFY(!guessDue.wait(2 * CaretReport::GuessInterval));
            QCOMPARE(shown.count(), 2);
        }
    }

    // The panels show the caret from the count they were read from: the same
    // caret from the same count writes nothing again, nor does a count that
    // gives the line shown; a caret update from a new count writes again.
    void sameLineFromTheCountWritesNothing()
    {
        QPlainTextEdit edit;
        edit.setPlainText(QStringLiteral("one\ntwo\nthree"));
        DisplayLines lines(&edit);
        CaretReport report(lines);
        QLabel label;
        report.attach(&label, nullptr);
        QSignalSpy shown(&report, &CaretReport::shown);
        report.showCaretPosition(5);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(label.text(), QStringLiteral("(2,1)"));
        label.clear();
        report.showCaretPosition(5);
        report.showCountProgress(5);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(label.text(), QString());

        // Edits after the caret give a new count with the same line.
        QTextCursor cursor(edit.document());
        cursor.movePosition(QTextCursor::End);
        quint64 revision = lines.revision();
        cursor.insertText(QStringLiteral("x"));
        QVERIFY(lines.revision() != revision);
        report.showCountProgress(5);
        report.showCaretPosition(5);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(label.text(), QString());
        revision = lines.revision();
        cursor.insertText(QStringLiteral("x"));
        QVERIFY(lines.revision() != revision);
        report.showCaretPosition(5);
        QCOMPARE(shown.count(), 2);
        QCOMPARE(label.text(), QStringLiteral("(2,1)"));
    }

    // Nothing is shown before a label is attached, and a report without a
    // status bar writes the label alone.
    void showsOnlyOnceALabelIsAttached()
    {
        QPlainTextEdit edit;
        edit.setPlainText(QStringLiteral("one\ntwo"));
        DisplayLines lines(&edit);
        CaretReport report(lines);
        QSignalSpy shown(&report, &CaretReport::shown);
        report.showCaretPosition(5);
        QCOMPARE(shown.count(), 0);
        QCOMPARE(report.label(), nullptr);

        QLabel label;
        report.attach(&label, nullptr);
        QCOMPARE(report.label(), &label);
        report.showCaretPosition(5);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first(), (QList<QVariant>{2, 1, true}));
        QCOMPARE(label.text(), QStringLiteral("(2,1)"));
    }
};

QTEST_MAIN(CaretReportTest)
#include "CaretReportTest.moc"
