/*
 * Checks ReadRecoveryRecord() on records put together with the program's own encoders. Sample
 * builds a record of six entries and notes where each ends and what page it leaves; from that,
 * expected() works out the answer for any shorter length. The tests read the sample whole, cut at
 * each length and with each byte damaged in turn, and expect the page of the last whole entry
 * before the break. The remaining tests cover foreign bytes, a change that does not fit its text,
 * and changes that build on a saved file, whose text comes from a loader passed to the reader.
 */
#include "app/RecoveryRecord.h"

#include <gtest/gtest.h>

#include <vector>

using app::ReadRecoveryRecord;
using app::RecoveredPage;

namespace {

// Positions count UTF-16 units, and a line feed is one of them.
struct State {
    QString text;
    int caret;
    bool unsaved;
};

// A small record and the page after each of its entries.
struct Sample {
    // Starts with the header, which has no element in the two lists below; those run in step, one
    // element for each entry.
    QByteArray bytes;
    std::vector<qsizetype> ends; // where each entry ends
    std::vector<State> states;   // the page after each entry

    Sample()
    {
        bytes = app::EncodeRecoveryHeader();
        // The closing `true` marks the page as saved, hence `unsaved` is false in the state beside
        // it.
        add(app::EncodeRecoverySnapshot(QStringLiteral("/home/m/стр.lrk"), QStringLiteral("ab\ncd"), 1, true),
            {QStringLiteral("ab\ncd"), 1, false});
        // At position 2 nothing is removed and five characters go in, which makes the page 10
        // long, the last argument. The caret lands after the inserted text, 2 + 5 = 7, and the
        // page now counts as unsaved.
        add(app::EncodeRecoveryChange(2, 0, QStringLiteral("Ж^br^"), 10), {QStringLiteral("abЖ^br^\ncd"), 7, true});
        add(app::EncodeRecoveryCaret(4), {QStringLiteral("abЖ^br^\ncd"), 4, true});
        // Removes "abЖ" and inserts nothing, so the caret goes to 0 + 0 = 0, wherever the caret
        // entry before it had put it.
        add(app::EncodeRecoveryChange(0, 3, QString(), 7), {QStringLiteral("^br^\ncd"), 0, true});
        add(app::EncodeRecoveryCaret(2), {QStringLiteral("^br^\ncd"), 2, true});
        // The document's own paragraph separator reads back as a line feed.
        add(app::EncodeRecoveryChange(5, 2, QStringLiteral("x\u2029y"), 8), {QStringLiteral("^br^\nx\ny"), 8, true});
    }

    void add(const QByteArray &entry, const State &state)
    {
        bytes += entry;
        // Taken after the append, so an end is also the offset of the next entry's first byte.
        ends.push_back(bytes.size());
        states.push_back(state);
    }

    // The page a reader must give for the first `length` bytes.
    RecoveredPage expected(qsizetype length) const
    {
        RecoveredPage page;
        // Nothing, a partial header or a bare header leaves the page as constructed.
        if (length < app::RecoveryHeaderSize || (length < ends[0] && length == app::RecoveryHeaderSize))
            return page;
        // The first entry is the snapshot the others build on; while it is cut short there is no
        // page to give.
        if (length < ends[0]) {
            page.status = RecoveredPage::Unreadable;
            return page;
        }
        // Finds the last entry that fits in `length`. Entry 0 is known to fit, and the loop looks
        // one ahead without leaving the list. If the ends were 40, 60 and 70, a length of 65 would
        // give 1.
        std::size_t whole = 0;
        while (whole + 1 < ends.size() && ends[whole + 1] <= length)
            ++whole;
        page.status = RecoveredPage::Page;
        page.documentName = QStringLiteral("/home/m/стр.lrk");
        page.text = states[whole].text;
        // The caret may stand after the last character, as it does at 8 in the last state, so the
        // limit is the size itself.
        page.caret = qMin(states[whole].caret, int(page.text.size()));
        page.unsaved = states[whole].unsaved;
        // True only when the cut falls exactly between two entries; leftover bytes of a torn entry
        // make it false.
        page.complete = length == ends[whole];
        return page;
    }
};

void expectPage(const RecoveredPage &actual, const RecoveredPage &expected, const std::string &where)
{
    SCOPED_TRACE(where);
    // The other fields are compared only for a readable page. A failed ASSERT leaves this helper
    // alone, so a caller's loop goes on to its next position.
    ASSERT_EQ(actual.status, expected.status);
    if (expected.status != RecoveredPage::Page)
        return;
    EXPECT_EQ(actual.documentName, expected.documentName);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.caret, expected.caret);
    EXPECT_EQ(actual.unsaved, expected.unsaved);
    EXPECT_EQ(actual.complete, expected.complete);
}

} // namespace

TEST(RecoveryRecordTest, WholeRecordGivesTheLastPage)
{
    const Sample sample;
    expectPage(ReadRecoveryRecord(sample.bytes), sample.expected(sample.bytes.size()), "whole");
    // Written out here, so that this check does not hinge on expected().
    EXPECT_EQ(ReadRecoveryRecord(sample.bytes).text, QStringLiteral("^br^\nx\ny"));
}

TEST(RecoveryRecordTest, EveryTailLengthGivesTheWholeEntriesBeforeIt)
{
    const Sample sample;
    // Runs from no bytes up to and including the whole record.
    for (qsizetype length = 0; length <= sample.bytes.size(); ++length)
        expectPage(ReadRecoveryRecord(QByteArrayView(sample.bytes).first(length)), sample.expected(length),
                   "cut at " + std::to_string(length));
}

TEST(RecoveryRecordTest, AFlippedByteStopsAtTheEntryItDamages)
{
    const Sample sample;
    for (qsizetype at = 0; at < sample.bytes.size(); ++at) {
        QByteArray damaged = sample.bytes;
        // XOR with a value that is not zero changes the byte whatever it was.
        damaged[at] = char(damaged[at] ^ 0x5a);
        const RecoveredPage page = ReadRecoveryRecord(damaged);
        // Damage to the header or the snapshot leaves nothing to build a page on.
        if (at < app::RecoveryHeaderSize || at < sample.ends[0]) {
            EXPECT_EQ(page.status, RecoveredPage::Unreadable) << "flipped at " << at;
            continue;
        }
        // Becomes the start of the damaged entry. With ends at 40 and 60, bytes 40 to 59 all give
        // 40, since the byte at an end belongs to the next entry.
        qsizetype entryStart = 0;
        for (qsizetype end : sample.ends) {
            if (end > at)
                break;
            entryStart = end;
        }
        RecoveredPage expected = sample.expected(entryStart);
        // expected() sees a cut between two entries and calls it complete, yet here the damaged
        // entry and those after it remain unread.
        expected.complete = false;
        expectPage(page, expected, "flipped at " + std::to_string(at));
    }
}

TEST(RecoveryRecordTest, ForeignOrEmptyBytes)
{
    const Sample sample;
    QByteArray otherVersion = sample.bytes;
    otherVersion[8] = 2;
    const QByteArray garbage = QByteArray("<?xml version=\"1.0\"?>\n<page>hello</page>\n").repeated(3);
    // The last entry is encoded properly but cannot be applied: removing 5 characters from
    // position 2 runs past the end of "abc". The snapshot's page is still given, marked as not
    // complete.
    QByteArray wrongChange = app::EncodeRecoveryHeader()
                           + app::EncodeRecoverySnapshot(QString(), QStringLiteral("abc"), 0, false)
                           + app::EncodeRecoveryChange(2, 5, QStringLiteral("z"), 1);
    struct Case {
        const char *name;
        QByteArray bytes;
        RecoveredPage::Status status;
    } cases[] = {
        {"nothing", QByteArray(), RecoveredPage::Empty},
        {"header only", app::EncodeRecoveryHeader(), RecoveredPage::Empty},
        {"other version", otherVersion, RecoveredPage::Unreadable},
        {"garbage", garbage, RecoveredPage::Unreadable},
        {"zeros", QByteArray(4096, '\0'), RecoveredPage::Unreadable},
        {"change past the end", wrongChange, RecoveredPage::Page},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadRecoveryRecord(c.bytes).status, c.status) << c.name;
    const RecoveredPage page = ReadRecoveryRecord(wrongChange);
    EXPECT_EQ(page.text, QStringLiteral("abc"));
    EXPECT_FALSE(page.complete);
}

TEST(RecoveryRecordTest, ChangesAfterASavedFileStartFromItsText)
{
    // The saved entry names the file with its size, 12, and its time, 345. A change after it
    // applies to the file's text, not to "old page".
    const QByteArray record = app::EncodeRecoveryHeader()
                            + app::EncodeRecoverySnapshot(QString(), QStringLiteral("old page"), 0, false)
                            + app::EncodeRecoverySaved(QStringLiteral("/p/page.lrk"), 12, 345);
    // Both "old page" and the file's "new\npage" have 8 characters, so the length of 9 fits
    // either; the text expected below tells which one was used.
    const QByteArray changed = record + app::EncodeRecoveryChange(4, 0, QStringLiteral("X"), 9);
    int asked = 0;
    // Counts its calls and answers only when path, size and time are those of the saved entry.
    const app::SavedTextLoader asFile = [&](const QString &path, qint64 size,
                                            qint64 modified) -> std::optional<QString> {
        ++asked;
        if (path != QStringLiteral("/p/page.lrk") || size != 12 || modified != 345)
            return std::nullopt;
        return QStringLiteral("new\npage");
    };
    const app::SavedTextLoader changedFile = [](const QString &, qint64, qint64) -> std::optional<QString> {
        return std::nullopt;
    };
    // Of the same size and time, yet not the text the change was made to.
    const app::SavedTextLoader otherText = [](const QString &, qint64, qint64) -> std::optional<QString> {
        // Three characters: position 4 lies past the end, and one more character would not make 9.
        return QStringLiteral("new");
    };

    // Nothing unsaved after the saved entry, and the file is not read for it.
    RecoveredPage page = ReadRecoveryRecord(record, asFile);
    EXPECT_EQ(page.status, RecoveredPage::Page);
    EXPECT_FALSE(page.unsaved);
    EXPECT_EQ(page.documentName, QStringLiteral("/p/page.lrk"));
    EXPECT_EQ(asked, 0);

    page = ReadRecoveryRecord(changed, asFile);
    EXPECT_TRUE(page.unsaved);
    EXPECT_TRUE(page.complete);
    EXPECT_EQ(page.text, QStringLiteral("new\nXpage"));
    // The position of the change plus the one character inserted, 4 + 1.
    EXPECT_EQ(page.caret, 5);

    // A file changed since, or none to read: the change cannot be placed,
    // and the record is not one with nothing unsaved.
    EXPECT_EQ(ReadRecoveryRecord(changed, changedFile).status, RecoveredPage::Unreadable);
    EXPECT_EQ(ReadRecoveryRecord(changed).status, RecoveredPage::Unreadable);
    EXPECT_EQ(ReadRecoveryRecord(changed, otherText).status, RecoveredPage::Unreadable);
    // With no change after it, a changed file loses nothing.
    page = ReadRecoveryRecord(record + app::EncodeRecoveryCaret(3), changedFile);
    EXPECT_EQ(page.status, RecoveredPage::Page);
    EXPECT_FALSE(page.unsaved);

    // Saved again, to the file as it is now: the changes before that save
    // are in the file, and those after it come back.
    const QByteArray savedTwice = changed + app::EncodeRecoverySaved(QStringLiteral("/p/page.lrk"), 13, 346)
                                + app::EncodeRecoveryChange(9, 0, QStringLiteral("Y"), 10);
    // Knows the file only as the second save left it, so the "X" change cannot be placed, and need
    // not be. "Y" goes at position 9, the end of the nine characters of "new\nXpage".
    const app::SavedTextLoader asSecondFile = [](const QString &, qint64 size, qint64) -> std::optional<QString> {
        if (size != 13)
            return std::nullopt;
        return QStringLiteral("new\nXpage");
    };
    page = ReadRecoveryRecord(savedTwice, asSecondFile);
    EXPECT_EQ(page.status, RecoveredPage::Page);
    EXPECT_TRUE(page.unsaved);
    EXPECT_EQ(page.text, QStringLiteral("new\nXpageY"));
    // The first save's text had since changed, and the second one's too.
    EXPECT_EQ(ReadRecoveryRecord(savedTwice, asFile).status, RecoveredPage::Unreadable);
}
