// The pane's pure rules: the progress bar position, the hidden download
// text, blank addresses, the user agent, and the typed-address history.

#include "browser/BrowserEngine.h"
#include "browser/EngineLanguage.h"
#include "browser/ProgressRule.h"
#include "browser/TypedAddressHistory.h"
#include "browser/UserAgent.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

// Checks the browser pane's pure functions and its address history by calling them directly, with
// no window or web engine. Most rules come as a pair: the slot ending in _data fills a table, and
// Qt Test runs the slot of the same name once per row, where QFETCH reads the columns back by name
// and type. The history slots and the letter check have no table and run once. Those history slots
// that need a file build it in a temporary folder of their own, so no slot depends on what another
// left behind.
class BrowserRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void position_data();
    void position();
    void barClamp_data();
    void barClamp();
    void readText_data();
    void readText();
    void readTextUsesLatinK();
    void blankAddress_data();
    void blankAddress();
    void newWindowAddress_data();
    void newWindowAddress();
    void userAgent_data();
    void userAgent();
    void engineFlags_data();
    void engineFlags();
    void historyAddsNewestFirstOnce();
    void historyKeepsAtMost25();
    void historySurvivesReopening();
    void historyFileIsCappedAndDeduplicated();
    void historyWithUnwritableFileStaysInMemory();
};

// The rows fix the formula progress * 100 / progressMax in whole numbers, and the cases that
// bypass it: progress of zero or less, or a maximum of one or less, gives 1.
void BrowserRulesTest::position_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("progressMax");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("half") << 512 << 1024 << qint64(50);
    QTest::newRow("over the maximum") << 3 << 2 << qint64(150);
    // The formula would give 100 here; a maximum of one counts as no usable maximum, so the result
    // is 1. The row with 1 of 2 marks the other side of that border.
    QTest::newRow("maximum of one") << 1 << 1 << qint64(1);
    QTest::newRow("nothing read") << 0 << 1000 << qint64(1);
    QTest::newRow("download done") << -1 << 1000 << qint64(1);
    QTest::newRow("large values") << 30000000 << 60000000 << qint64(50);
    // INT_MAX * 100 does not fit in 32 bits, so the product has to be formed in a wider type
    // before the division brings it back to 100.
    QTest::newRow("product beyond 32 bits") << INT_MAX << INT_MAX << qint64(100);
    // 1 * 100 / 1000 is 0, so a running download can stand below the 1 that is given when nothing
    // was read.
    QTest::newRow("rounds down to nothing") << 1 << 1000 << qint64(0);
    QTest::newRow("rounds down") << 999 << 1000 << qint64(99);
    QTest::newRow("smallest running maximum") << 1 << 2 << qint64(50);
    QTest::newRow("negative maximum") << 5 << -3 << qint64(1);
    QTest::newRow("zero maximum") << 5 << 0 << qint64(1);
    // The position is not capped: 2147483647 * 100 / 2 is 107374182350, which no int can hold.
    // Bringing it into the bar's range is left to clampedBarPosition.
    QTest::newRow("far over the maximum") << INT_MAX << 2 << qint64(INT_MAX) * 100 / 2;
    QTest::newRow("most negative progress") << INT_MIN << 100 << qint64(1);
}

void BrowserRulesTest::position()
{
    QFETCH(int, progress);
    QFETCH(int, progressMax);
    QFETCH(qint64, expected);
    // QCOMPARE wants the same type on both sides, hence the cast to the column's qint64.
    QCOMPARE(qint64(browser::progressPosition(progress, progressMax)), expected);
}

// Positions above 100 are cut to 100, while 0 and 100 themselves pass unchanged.
void BrowserRulesTest::barClamp_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("bar");

    QTest::newRow("inside") << qint64(50) << 50;
    QTest::newRow("full") << qint64(100) << 100;
    QTest::newRow("over") << qint64(150) << 100;
    // This value is beyond int, so the clamp must compare in 64 bits before it narrows; narrowing
    // first could turn it into an arbitrary number.
    QTest::newRow("far over") << qint64(INT_MAX) * 50 << 100;
    QTest::newRow("empty") << qint64(0) << 0;
}

void BrowserRulesTest::barClamp()
{
    QFETCH(qint64, position);
    QFETCH(int, bar);
    QCOMPARE(browser::clampedBarPosition(position), bar);
}

// Both numbers are bytes divided by 1024 with the fraction dropped. The text exists when progress
// is above zero, even if both figures come out as 0.
void BrowserRulesTest::readText_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("progressMax");
    QTest::addColumn<QString>("expected"); // null: no text

    QTest::newRow("whole kilobytes") << 2048 << 10240 << QStringLiteral("Прочитано 2 Kбайт из 10");
    // One byte short of 2 and of 10 kilobytes: 2047 / 1024 is 1 and 10239 / 1024 is 9.
    QTest::newRow("truncated") << 2047 << 10239 << QStringLiteral("Прочитано 1 Kбайт из 9");
    QTest::newRow("under a kilobyte") << 1 << 1023 << QStringLiteral("Прочитано 0 Kбайт из 0");
    // -1500 / 1024 is -1 in C++ division; a right shift by 10 would give -2. Unlike the position,
    // the text does not treat a negative maximum specially.
    QTest::newRow("negative maximum truncates toward zero") << 1 << -1500 << QStringLiteral("Прочитано 0 Kбайт из -1");
    QTest::newRow("largest") << INT_MAX << INT_MAX << QStringLiteral("Прочитано 2097151 Kбайт из 2097151");
    // A null QString, as opposed to an empty one, is the table's mark for no text; readText()
    // tests it with isNull().
    QTest::newRow("nothing read") << 0 << 1000 << QString();
    QTest::newRow("download done") << -1 << 1000 << QString();
}

void BrowserRulesTest::readText()
{
    QFETCH(int, progress);
    QFETCH(int, progressMax);
    QFETCH(QString, expected);
    const auto text = browser::progressReadText(progress, progressMax);
    // Presence is compared first, so a text that should not be there, or one that is missing,
    // fails here, and the optional is read below only when it holds a value.
    QCOMPARE(text.has_value(), !expected.isNull());
    if (text)
        QCOMPARE(*text, expected);
}

// Latin K (U+004B) and Cyrillic К (U+041A) look alike on screen, so the letter is checked by its
// code, without relying on how the expected strings of the table were typed.
void BrowserRulesTest::readTextUsesLatinK()
{
    const QString text = *browser::progressReadText(1024, 1024);
    // The rest of the word is Cyrillic and is found by itself; the letter under test is the one
    // just before it.
    const qsizetype k = text.indexOf(QStringLiteral("байт")) - 1;
    QCOMPARE(text.at(k).unicode(), char16_t(u'K'));
}

// Blank means nothing but spaces and control characters. QString::trimmed() would not do as the
// rule: it keeps U+0001 and strips the no-break space, the opposite of what two of these rows ask.
void BrowserRulesTest::blankAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("blank");

    QTest::newRow("empty") << QString() << true;
    QTest::newRow("spaces") << QStringLiteral("   ") << true;
    QTest::newRow("tabs and line breaks") << QStringLiteral("\t\r\n ") << true;
    QTest::newRow("other control characters") << QStringLiteral("\x01\x1f") << true;
    QTest::newRow("address") << QStringLiteral("http://127.0.0.1/") << false;
    QTest::newRow("address among blanks") << QStringLiteral("  a  ") << false;
    QTest::newRow("no-break space is not blank") << QStringLiteral("\u00a0") << false;
}

void BrowserRulesTest::blankAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, blank);
    QCOMPARE(browser::isBlankAddress(address), blank);
}

// The rows let http, https, file and about:blank through and turn data and javascript away, in
// whatever case the scheme is written.
void BrowserRulesTest::newWindowAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("http") << QStringLiteral("http://127.0.0.1/page.html") << true;
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1/") << true;
    QTest::newRow("file") << QStringLiteral("file:///tmp/page.html") << true;
    QTest::newRow("about:blank") << QStringLiteral("about:blank") << true;
    QTest::newRow("data") << QStringLiteral("data:text/html,<b>page</b>") << false;
    QTest::newRow("data, upper case") << QStringLiteral("DATA:text/html,<b>page</b>") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("javascript, mixed case") << QStringLiteral("JavaScript:alert(1)") << false;
}

void BrowserRulesTest::newWindowAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    // QUrl lowers the scheme's case while parsing, so the mixed-case rows reach the rule as plain
    // data and javascript.
    QCOMPARE(browser::mayOpenFromNewWindowRequest(QUrl(address)), allowed);
}

// The token joins the first bracketed part after "; ", stands alone in empty brackets, and gets
// brackets of its own behind the first product when there are none. The later "(KHTML, like
// Gecko)" stays untouched.
void BrowserRulesTest::userAgent_data()
{
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<QString>("expected");

    QTest::newRow("engine default")
        << QStringLiteral(
               "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/102.0 Safari/537.36")
        << QStringLiteral(
               "Mozilla/5.0 (X11; Linux x86_64; Quorvex Browser) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/102.0 Safari/537.36");
    QTest::newRow("empty platform part") << QStringLiteral("Mozilla/5.0 () Gecko")
                                         << QStringLiteral("Mozilla/5.0 (Quorvex Browser) Gecko");
    QTest::newRow("no platform part") << QStringLiteral("Mozilla/5.0 Gecko")
                                      << QStringLiteral("Mozilla/5.0 (Quorvex Browser) Gecko");
    QTest::newRow("product only") << QStringLiteral("Mozilla/5.0") << QStringLiteral("Mozilla/5.0 (Quorvex Browser)");
}

void BrowserRulesTest::userAgent()
{
    QFETCH(QString, userAgent);
    QFETCH(QString, expected);
    QCOMPARE(browser::withPlatformToken(userAgent, browser::UserAgentToken), expected);
}

// Given flags come first with outer blanks trimmed, then the log level, then the language. The log
// level is left out when verbose is set or the given flags already deal with logging; --lang=ru is
// added in every row.
void BrowserRulesTest::engineFlags_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("none") << QByteArray() << false << QByteArray("--log-level=3 --lang=ru");
    QTest::newRow("blank") << QByteArray("  ") << false << QByteArray("--log-level=3 --lang=ru");
    // The member's flags stay: without --no-sandbox the engine ends a root process.
    QTest::newRow("sandbox off kept") << QByteArray("--no-sandbox") << false
                                      << QByteArray("--no-sandbox --log-level=3 --lang=ru");
    // The trailing space of the given flags must not leave a double space before the next flag.
    QTest::newRow("another language comes first") << QByteArray("--lang=en-US --disable-gpu ") << false
                                                  << QByteArray("--lang=en-US --disable-gpu --log-level=3 --lang=ru");
    // The engine's log is asked for: it keeps its own level.
    QTest::newRow("verbose logs") << QByteArray("--no-sandbox") << true << QByteArray("--no-sandbox --lang=ru");
    QTest::newRow("member's log level kept")
        << QByteArray("--log-level=0") << false << QByteArray("--log-level=0 --lang=ru");
    QTest::newRow("member's logging kept")
        << QByteArray("--enable-logging --v=1") << false << QByteArray("--enable-logging --v=1 --lang=ru");
}

void BrowserRulesTest::engineFlags()
{
    QFETCH(QByteArray, given);
    QFETCH(bool, verbose);
    QFETCH(QByteArray, expected);
    QCOMPARE(browser::withEngineFlags(given, verbose), expected);
}

// add() returns true when the list changed; a repeated or empty address returns false and leaves
// the order as it was.
void BrowserRulesTest::historyAddsNewestFirstOnce()
{
    browser::TypedAddressHistory history;
    // Built without a path, the history lives in memory.
    QVERIFY(history.add(QStringLiteral("http://a/")));
    QVERIFY(history.add(QStringLiteral("http://b/")));
    // Already listed: stays where it is.
    QVERIFY(!history.add(QStringLiteral("http://a/")));
    QVERIFY(!history.add(QString()));
    QCOMPARE(history.addresses(), QStringList({QStringLiteral("http://b/"), QStringLiteral("http://a/")}));
}

// Thirty distinct addresses, 0 to 29, overflow the list by five: the oldest, 0 to 4, fall out, so
// 29 stands first and 5 last.
void BrowserRulesTest::historyKeepsAtMost25()
{
    browser::TypedAddressHistory history;
    for (int i = 0; i < 30; ++i)
        history.add(QStringLiteral("http://host/%1").arg(i));
    const QStringList addresses = history.addresses();
    QCOMPARE(addresses.size(), 25);
    QCOMPARE(addresses.first(), QStringLiteral("http://host/29"));
    QCOMPARE(addresses.last(), QStringLiteral("http://host/5"));
}

void BrowserRulesTest::historySurvivesReopening()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Neither "new" nor "sub" exists yet, so saving has to create the folders on the way.
    const QString path = folder.filePath(QStringLiteral("new/sub/typed.txt"));
    {
        // The inner scope destroys the first history before the second one reads the file. The
        // Cyrillic address shows that the text encoding survives the round trip.
        browser::TypedAddressHistory history(path);
        history.add(QStringLiteral("http://a/путь"));
        history.add(QStringLiteral("http://b/"));
    }
    browser::TypedAddressHistory reopened(path);
    QCOMPARE(reopened.addresses(), QStringList({QStringLiteral("http://b/"), QStringLiteral("http://a/путь")}));
}

// Reading applies the same limits as adding, whatever the file holds. Its first line is the first
// entry of the list.
void BrowserRulesTest::historyFileIsCappedAndDeduplicated()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("typed.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The blank line and the second copy must take no place: of 41 distinct addresses the first 25
    // stay, the double one and then host/0 to host/23.
    file.write("http://dup/\n\nhttp://dup/\n");
    for (int i = 0; i < 40; ++i)
        file.write("http://host/" + QByteArray::number(i) + "\n");
    // Closing flushes QFile's buffer, so the history below finds the complete file.
    file.close();

    browser::TypedAddressHistory history(path);
    const QStringList addresses = history.addresses();
    QCOMPARE(addresses.size(), 25);
    QCOMPARE(addresses.count(QStringLiteral("http://dup/")), 1);
    // Index 1 would hold an empty string or the repeat if either had been kept.
    QCOMPARE(addresses.at(1), QStringLiteral("http://host/0"));
}

void BrowserRulesTest::historyWithUnwritableFileStaysInMemory()
{
    QTemporaryDir folder;
    // A plain file where the folder should be: nothing can be written.
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // The path runs through a plain file as if it were a folder, so it can be neither read nor
    // created. add() must still succeed and keep the address for the session.
    browser::TypedAddressHistory history(blocker + QStringLiteral("/typed.txt"));
    QVERIFY(history.add(QStringLiteral("http://a/")));
    QCOMPARE(history.addresses(), QStringList{QStringLiteral("http://a/")});
}

// No application object is created, so tests added here must not need widgets or a running
// application.
QTEST_APPLESS_MAIN(BrowserRulesTest)
#include "BrowserRulesTest.moc"
