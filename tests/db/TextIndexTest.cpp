// The index of a text column against the rules it shortens, row by row: over enough distinct
// texts that the least first row of a range comes from whole blocks as well as from their ends,
// the texts in no order, some repeated, in both forms of yeh and kaf and in both letter cases,
// with numbers and rows without a value among them, and rows appended after it was made.
#include "core/LetterFold.h"
#include "db/Snapshot.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Every table is indexed here, however small.
class TextIndex : public testing::Test {
protected:
    TextIndex() : before_(db::Snapshot::IndexFrom(0)) {}
    ~TextIndex() override { db::Snapshot::IndexFrom(before_); }

private:
    qsizetype before_;
};

QString Persian(const QString& text) {
    return core::LetterFold::Folded(text);
}

TEST_F(TextIndex, FindsWhatAPassOverEveryRowFinds) {
    const QStringList stems = {"كريمي", "کریمی", "Karimi", "KARIMI", "موسى", "موسی", "a", "ab", ""};
    QStringList rows;
    // 1 500 rows over some 700 texts, each stem's variants scattered by a multiplier.
    for (int i = 0; i < 1500; ++i)
        rows << stems[(i * 7) % stems.size()] + QString::number((i * 37) % 701 % 80);
    db::Snapshot snapshot(1);
    db::SnapshotColumn& column = snapshot.Column(0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i % 97 == 5)
            column.AddInteger(42);
        else if (i % 101 == 7)
            column.AddNull();
        else
            column.AddTextUtf8(rows[i].toUtf8());
        snapshot.EndRow();
    }
    snapshot.EndLoad();
    snapshot.WantTextIndex(0);
    const std::shared_ptr<const db::TextIndex> index = snapshot.TextIndexOf(0);
    const qsizetype covered = index->Rows();
    const auto textOf = [&](qsizetype row) -> std::optional<QString> {
        if (column.KindAt(row) == db::Value::Kind::Text)
            return column.TextAt(row).toString();
        return std::nullopt;
    };
    const QStringList typed = {"",        "ك",    "ک",     "کری", "كريمي1", "کریمی12", "k", "KAR",
                               "karimi7", "موسی", "موسى3", "a",   "ab1",    "b",       "4", "#"};
    for (const QString& t : typed) {
        SCOPED_TRACE(t.toStdString());
        for (const qsizetype limit : {covered, covered / 3, qsizetype{0}}) {
            qsizetype beginning = -1, spelled = -1;
            for (qsizetype row = limit - 1; row >= 0; --row) {
                if (const auto text = textOf(row)) {
                    if (Persian(*text).startsWith(Persian(t), Qt::CaseInsensitive))
                        beginning = row;
                    if (*text == t)
                        spelled = row;
                }
            }
            EXPECT_EQ(index->FirstBeginning(column, t, limit), beginning) << "limit " << limit;
            EXPECT_EQ(index->FirstSpelled(column, t, limit), spelled) << "limit " << limit;
        }
        for (const db::TextMatch match : {db::TextMatch::Exact, db::TextMatch::Name}) {
            std::vector<std::uint32_t> reading;
            for (qsizetype row = 0; row < covered; ++row)
                if (column.KindAt(row) == db::Value::Kind::Integer ||
                    (textOf(row) && column.ReadsAs(row, t, match)))
                    reading.push_back(static_cast<std::uint32_t>(row));
            EXPECT_EQ(index->RowsReading(column, t, match), reading);
        }
    }
}

// The index of a column that its read marked is made on a thread of its own once the rows are
// handed over: the rows can be read meanwhile, a look-up finds the whole index or, while it is
// being made, none (and passes the rows itself), and an append or the snapshot's end waits for it.
TEST_F(TextIndex, MadeAsideWhileTheRowsAreReadAndWaitedForByAnAppend) {
    for (const bool appendFirst : {false, true}) {
        auto snapshot = std::make_shared<db::Snapshot>(2);
        for (int i = 0; i < 200'000; ++i) {
            snapshot->Column(0).AddTextUtf8(QString::number(i % 1000).toUtf8());
            snapshot->Column(1).AddInteger(i);
            snapshot->EndRow();
        }
        snapshot->EndLoad();
        snapshot->WantTextIndex(0);
        snapshot->StartTextIndexes();
        // Read while the index is being made.
        std::int64_t sum = 0;
        for (qsizetype row = 0; row < snapshot->Rows(); row += 97)
            sum += snapshot->At(row, 1).Integer() + snapshot->At(row, 0).TextView().size();
        EXPECT_GT(sum, 0);
        if (!appendFirst) {
            const std::shared_ptr<const db::TextIndex> meanwhile = snapshot->TextIndexOf(0);
            if (meanwhile) {
                EXPECT_EQ(meanwhile->Rows(), 200'000);
            }
        }
        snapshot->Append(QList<db::Value>{db::Value(u"x"), db::Value(1)});
        const std::shared_ptr<const db::TextIndex> index = snapshot->TextIndexOf(0);
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(index->Rows(), 200'000);
        EXPECT_EQ(index->FirstSpelled(snapshot->Column(0), u"999", index->Rows()), 999);
    }
    // Dropped while it is being made.
    auto dropped = std::make_shared<db::Snapshot>(1);
    for (int i = 0; i < 100'000; ++i) {
        dropped->Column(0).AddTextUtf8(QByteArrayLiteral("a"));
        dropped->EndRow();
    }
    dropped->EndLoad();
    dropped->WantTextIndex(0);
    dropped->StartTextIndexes();
    dropped.reset();
}

TEST_F(TextIndex, IsMadeAgainOnceTheTableGrewByAnEighth) {
    db::Snapshot snapshot(1);
    for (int i = 0; i < 100; ++i) {
        snapshot.Column(0).AddTextUtf8(QByteArrayLiteral("a"));
        snapshot.EndRow();
    }
    snapshot.EndLoad();
    EXPECT_EQ(snapshot.TextIndexOf(0), nullptr) << "a column not looked up";
    snapshot.WantTextIndex(0);
    const std::shared_ptr<const db::TextIndex> first = snapshot.TextIndexOf(0);
    // A few rows more are passed one by one by whoever asks; many more make a new index.
    for (int i = 0; i < 10; ++i)
        snapshot.Append(QList<db::Value>{db::Value(u"b")});
    EXPECT_EQ(snapshot.TextIndexOf(0), first);
    for (int i = 0; i < 5000; ++i)
        snapshot.Append(QList<db::Value>{db::Value(u"b")});
    const std::shared_ptr<const db::TextIndex> again = snapshot.TextIndexOf(0);
    ASSERT_NE(again, first);
    EXPECT_EQ(again->Rows(), 5110);
    EXPECT_EQ(again->FirstBeginning(snapshot.Column(0), u"B", again->Rows()), 100);
}

} // namespace
