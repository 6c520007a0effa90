/*
 * Drives db::TTable the way a program does, by Open, Append, SetFieldValue, Post and Close, and
 * checks the result through the component or by SQL sent straight to the storage. A row is stored
 * only once Post succeeds, so many tests break that path on purpose and look at what is left.
 * Tests on the first fixture run once per storage kind; those on the second use table files whose
 * schema they often create themselves. Components share nothing but the stored table, and a scan
 * has to show what others have changed in it since the component was opened.
 */
#include "db/TTable.h"

#include "Helpers.h"
#include "data/Scan.h"
#include "data/Variants.h"
#include "db/TableStorage.h"
#include "db/WriteTransaction.h"
#include "db/choice/Database.h"
#include "support/StorageTest.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "support/TestStorage.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

namespace {

using db::Value;
using testsupport::StorageKind;
using testsupport::TableFixture;

// The component's behaviour, the same on the table files and on the server.
class TTableTest : public testsupport::StorageTest {
protected:
    // Asks the storage itself, past any component, so a test sees what was really written and not
    // what a component still holds.
    QList<QList<Value>> Stored(const QString& sql) const {
        return storage_->Query(QStringLiteral("stdata"), sql);
    }

    // Leaves the component closed, so a test that needs it open must call Open afterwards. The
    // code is passed as text, and the table turns it into its own kind: " 3" reads back as the
    // number 3.
    void AddStudent(db::TTable& t, const QString& code, const QString& first, const QString& last) {
        t.Open();
        t.Append();
        t.SetFieldValue(u"code", code);
        t.SetFieldValue(u"fname", first);
        t.SetFieldValue(u"lname", last);
        t.Post();
        t.Close();
    }

    // Scan opens the table if need be, begins at the first row and closes the table when it gets
    // to the end. VarToStr raises on a missing value, so every row has to have an lname.
    QStringList LastNames(db::TTable& t) {
        QStringList names;
        data::Scan(t, [&] { names << data::VarToStr(t.FieldValue(u"lname")); });
        return names;
    }
};

// With no rows, First already stands at the end. The scan still closes the table, though its
// action never ran.
TEST_P(TTableTest, ScanOfAnEmptyTableActsOnNoRow) {
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    t.Open();
    t.First();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(LastNames(t), QStringList());
    EXPECT_FALSE(t.Active());
}

// The codes are added as 7, then 3, so a table sorted by code would give the names the other way
// round.
TEST_P(TTableTest, RowsComeBackInTheOrderTheyWereAddedWithTheirOwnKinds) {
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    AddStudent(t, QStringLiteral("7"), QStringLiteral("رضا"), QStringLiteral("احمدی"));
    AddStudent(t, QStringLiteral(" 3"), QStringLiteral("Ali"), QStringLiteral("Karimi"));
    EXPECT_EQ(LastNames(t), (QStringList{QStringLiteral("احمدی"), QStringLiteral("Karimi")}));
    t.Open();
    t.First();
    EXPECT_EQ(t.FieldValue(u"code"), Value(7));
    EXPECT_EQ(t.FieldValue(u"entered"), Value()); // never set: no value
    t.Next();
    EXPECT_EQ(t.FieldValue(u"CODE"), Value(3)); // names match without regard to letter case
    t.Next();
    EXPECT_TRUE(t.Eof());
}

TEST_P(TTableTest, OpenTwiceDoesNothingAndFirstGoesBackToTheFirstRow) {
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    AddStudent(t, QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("A"));
    AddStudent(t, QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("B"));
    t.Open();
    // Open stands at the first row, so one Next leads to code 2. Had the second Open gone back to
    // the start, the check below would read 1.
    t.Next();
    t.Open(); // nothing: keeps the current row
    EXPECT_EQ(t.FieldValue(u"code"), Value(2));
    t.First();
    EXPECT_EQ(t.FieldValue(u"code"), Value(1));
}

TEST_P(TTableTest, ARowPostedThroughOneComponentIsSeenByAnotherOpenSinceBefore) {
    db::TTable reader(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    db::TTable writer(QStringLiteral("Table2"), QStringLiteral("stdata.db"));
    // Opened while the table is still empty, so the scan at the end must fetch the rows anew to
    // find the one the writer posts in between.
    reader.Open();
    AddStudent(writer, QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("Late"));
    EXPECT_EQ(LastNames(reader), QStringList{QStringLiteral("Late")});
}

TEST_P(TTableTest, ARowCommittedByAnotherConnectionIsSeenAtTheNextScan) {
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    t.Open();
    // Goes in through the storage and not through a component, so no TTable takes part in the
    // write. The values stand in the table's column order, beginning with code, fname and lname.
    storage_->Insert(QStringLiteral("stdata"),
                     {{Value(5), Value(u"x"), Value(u"Outside"), Value(), Value()}});
    EXPECT_EQ(LastNames(t), QStringList{QStringLiteral("Outside")});
}

// Row 2 has no lname, so VarToStr raises inside the scan's action. The error passes through Scan
// before its closing step: the names hold "One" only, row 3 is never met, and the component stays
// at code 2 for the caller to inspect.
TEST_P(TTableTest, AScanStoppedByAnErrorLeavesTheTableOpenAtThatRow) {
    storage_->Insert(QStringLiteral("stdata"),
                     {{Value(1), Value(u"a"), Value(u"One"), Value(), Value()},
                      {Value(2), Value(u"b"), Value(), Value(), Value()},
                      {Value(3), Value(u"c"), Value(u"Three"), Value(), Value()}});
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    QStringList names;
    EXPECT_EQ(
        ErrorOf([&] { data::Scan(t, [&] { names << data::VarToStr(t.FieldValue(u"lname")); }); }),
        QStringLiteral("Could not convert variant of type (Null) into type (String)"));
    EXPECT_EQ(names, QStringList{QStringLiteral("One")});
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.FieldValue(u"code"), Value(2));
}

// The message begins with the component's name, not the file's, and is the same for a read and for
// a write.
TEST_P(TTableTest, AnUnknownFieldNamesTheComponentAndTheField) {
    db::TTable t(QStringLiteral("Table3"), QStringLiteral("stdata.db"));
    t.Open();
    EXPECT_EQ(ErrorOf([&] { t.FieldValue(u"nosuch"); }),
              QStringLiteral("Table3: Field 'nosuch' not found"));
    t.Append();
    EXPECT_EQ(ErrorOf([&] { t.SetFieldValue(u"nosuch", Value(1)); }),
              QStringLiteral("Table3: Field 'nosuch' not found"));
}

// The first append gets code 1 and fname "half" before its third field is refused. The second
// Append discards that row, so the Post stores a single one.
TEST_P(TTableTest, ARefusedFieldValueLeavesNoRowBehindEvenAfterALaterAppend) {
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    t.Open();
    t.Append();
    t.SetFieldValue(u"code", QStringLiteral("1"));
    t.SetFieldValue(u"fname", QStringLiteral("half"));
    EXPECT_EQ(ErrorOf([&] { t.SetFieldValue(u"entered", QStringLiteral("abc")); }),
              QStringLiteral("Invalid value for field 'entered'"));
    // Corrected and confirmed again: the new row starts empty, nothing of the failed one leaks.
    t.Append();
    t.SetFieldValue(u"code", QStringLiteral("2"));
    t.Post();
    t.Close();
    const auto rows = Stored(QStringLiteral("SELECT code, fname FROM stdata"));
    ASSERT_EQ(rows.size(), 1);
    // The missing fname is the proof: a value left over from the refused row would show "half"
    // here.
    EXPECT_EQ(rows[0], (QList<Value>{Value(2), Value()}));
}

// Neither Close nor First posts a pending row on the caller's behalf. Code 1 is lost to Close and
// code 2 to First, so a caller has to Post before either of them.
TEST_P(TTableTest, APendingRowIsDroppedByCloseAndByGoingToTheFirstRow) {
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    t.Open();
    t.Append();
    t.SetFieldValue(u"code", QStringLiteral("1"));
    t.Close();
    t.Open();
    t.Append();
    t.SetFieldValue(u"code", QStringLiteral("2"));
    t.First();
    t.Close();
    EXPECT_TRUE(Stored(QStringLiteral("SELECT * FROM stdata")).isEmpty());
}

TEST_P(TTableTest, EmptyingATableDeletesEveryRowForEveryComponentOnTheFile) {
    // Both rounds work on the same stored table, so each one has to end with it empty.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open component" : "closed component");
        db::TTable writer(QStringLiteral("Table2"), QStringLiteral("stdata.db"));
        db::TTable reader(QStringLiteral("Table3"), QStringLiteral("stdata.db"));
        db::TTable t(QStringLiteral("Table4"), QStringLiteral("stdata.db"));
        AddStudent(writer, QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("One"));
        AddStudent(writer, QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("Two"));
        reader.Open();
        reader.Next(); // holds the rows as they were, and a row of them
        if (open) {
            t.Open();
            t.Append();
            t.SetFieldValue(u"code", Value(99)); // being appended: dropped, never stored
        }

        // Emptying does not change whether the component is open. An open one drops its pending
        // row and goes back to browsing; a closed one stays inactive, and Eof is true for both.
        t.EmptyTable();

        EXPECT_EQ(t.Active(), open);
        EXPECT_EQ(t.State(), open ? db::TDataSetState::dsBrowse : db::TDataSetState::dsInactive);
        EXPECT_TRUE(t.Eof());
        EXPECT_TRUE(Stored(QStringLiteral("SELECT * FROM stdata")).isEmpty());
        // The reader stood at the second of the two old rows. Its scan must neither show them nor
        // fail because they are gone.
        EXPECT_EQ(LastNames(reader), QStringList());
        // The table goes on growing from empty, and every component sees it.
        AddStudent(writer, QStringLiteral("3"), QStringLiteral("c"), QStringLiteral("Three"));
        EXPECT_EQ(LastNames(reader), QStringList{QStringLiteral("Three")});
        EXPECT_EQ(LastNames(t), QStringList{QStringLiteral("Three")});
        // Clears "Three" for the next round. The scan just above has closed the component, so this
        // call runs on a closed one in both rounds.
        t.EmptyTable();
    }
}

TEST_P(TTableTest, RowsChangedOrDeletedByOtherMeansAreSeenAtTheNextScan) {
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    AddStudent(t, QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("One"));
    AddStudent(t, QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("Two"));
    AddStudent(t, QStringLiteral("3"), QStringLiteral("c"), QStringLiteral("Three"));
    t.Open(); // held open across every change below
    // The changes build on one another, so each list gives the names left after all the statements
    // up to that one. Code 1, for example, is gone from the third list because the second
    // statement deleted it.
    const struct {
        const char* sql;
        QStringList names;
    } changes[] = {
        {"UPDATE stdata SET lname = 'Changed' WHERE code = 2",
         {QStringLiteral("One"), QStringLiteral("Changed"), QStringLiteral("Three")}},
        {"DELETE FROM stdata WHERE code = 1", {QStringLiteral("Changed"), QStringLiteral("Three")}},
        {"INSERT INTO stdata (code, lname) VALUES (4, 'Four')",
         {QStringLiteral("Changed"), QStringLiteral("Three"), QStringLiteral("Four")}},
        {"DELETE FROM stdata", {}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.sql);
        storage_->Exec(QStringLiteral("stdata"), QString::fromUtf8(c.sql));
        QStringList names;
        // Walk is used here and not LastNames, whose Scan would close the table and have the next
        // round open it afresh; the point is that a table kept open sees the change.
        data::Walk(t, [&] { names << data::VarToStr(t.FieldValue(u"lname")); });
        EXPECT_EQ(names, c.names);
    }
}

TEST_P(TTableTest, AWriteKeepsItsRowsAllTogetherOrNone) {
    // The student and the courses that the rows name, as a server's rules want them.
    storage_->Insert(QStringLiteral("stdata"),
                     {{Value(7), Value(u"f"), Value(u"l"), Value(1400), Value(1)}});
    // One course for each of the four posts below.
    for (int course = 1; course <= 4; ++course)
        storage_->Insert(QStringLiteral("bdata"), {{Value(course), Value(u"c"), Value(3)}});
    db::TTable t(QStringLiteral("Table3"), QStringLiteral("vahed.db"));
    // The transaction is begun outside this function and has to outlast the Close of every row, so
    // neither Open nor Close may end it.
    const auto post = [&](int course) {
        t.Open();
        t.Append();
        t.SetFieldValue(u"stcode", Value(7));
        t.SetFieldValue(u"bcode", Value(course));
        t.Post();
        t.Close(); // each row closes the table, as the unit selection does: the write stays
    };
    {
        // Begun while the component is closed; the opens inside post then work within it.
        db::WriteTransaction write(t);
        post(1);
        post(2);
        // Ended without a commit, as an error ends it: neither row is kept.
    }
    // Read from the storage itself, so that it is checked apart from what the component shows.
    const auto stored = [&] {
        return storage_->Query(QStringLiteral("vahed"),
                               QStringLiteral("SELECT bcode FROM vahed ORDER BY bcode"));
    };
    EXPECT_TRUE(stored().isEmpty());
    QList<int> seen;
    data::Scan(t, [&] { seen << data::VarToInt(t.FieldValue(u"bcode")); });
    // The component must not go on showing rows 1 and 2, which it posted but which were never
    // committed.
    EXPECT_EQ(seen, QList<int>());
    {
        db::WriteTransaction write(t);
        post(3);
        post(4);
        // Without this call the end of the block would drop rows 3 and 4, just as it dropped 1 and
        // 2.
        write.Commit();
    }
    EXPECT_EQ(stored(), (QList<QList<Value>>{{Value(3)}, {Value(4)}}));
    data::Scan(t, [&] { seen << data::VarToInt(t.FieldValue(u"bcode")); });
    // The earlier scan added nothing to the list, so it holds only what this one met.
    EXPECT_EQ(seen, (QList<int>{3, 4}));
}

TEST_P(TTableTest, AWriteHoldsOffEveryOtherInsertUntilItEnds) {
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    // Another program's insert, that waits a tenth of a second for a lock at most.
    const QString other =
        GetParam() == StorageKind::Files
            ? QStringLiteral("INSERT INTO stdata (code) VALUES (99)")
            : QStringLiteral("SET lock_timeout = '100ms'; INSERT INTO stdata (code) VALUES (99)");
    {
        db::WriteTransaction write(t);
        // Nothing has been posted yet: beginning the write is enough to keep other inserts out.
        EXPECT_THROW(storage_->Exec(QStringLiteral("stdata"), other), std::runtime_error);
    }
    // The same statement succeeds once the block has ended the write. The single 99 below shows
    // that the refused attempt left no row.
    storage_->Exec(QStringLiteral("stdata"), other);
    EXPECT_EQ(Stored(QStringLiteral("SELECT code FROM stdata")),
              (QList<QList<Value>>{{Value(99)}}));
}

// Runs every TEST_P above once for each kind of storage. The last argument makes the end of the
// test's name, which has to differ between the kinds.
INSTANTIATE_TEST_SUITE_P(Storages, TTableTest,
                         testing::Values(StorageKind::Files, StorageKind::Server),
                         [](const auto& param) { return testsupport::StorageName(param.param); });

// What only a table file made by another tool can hold: a declared key, another schema.
class TTableFileTest : public testing::Test {
protected:
    // The test framework builds the fixture's members before it calls this, so the folder is
    // already there when the tables are created.
    void SetUp() override { TableFixture::CreateDefaultTables(); }
    testsupport::TempFolder folder_;
};

TEST_F(TTableFileTest, AKeyedTableScansInKeyOrderAndRefusesARepeatedKeyAtPost) {
    TableFixture::Exec(
        QStringLiteral("keyed.db"),
        QStringLiteral("CREATE TABLE keyed (k INTEGER, v VARCHAR(10), PRIMARY KEY (k))"));
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("keyed.db"));
    // Posted out of key order, so that the scan giving 1, 3, 5 can only come from the key and not
    // from the order of adding.
    for (const int k : {5, 1, 3}) {
        t.Open();
        t.Append();
        t.SetFieldValue(u"k", Value(k));
        t.Post();
        t.Close();
    }
    QList<int> keys;
    data::Scan(t, [&] { keys << data::VarToInt(t.FieldValue(u"k")); });
    EXPECT_EQ(keys, (QList<int>{1, 3, 5}));
    t.Open();
    t.Append();
    t.SetFieldValue(u"k", Value(3));
    // Setting the repeated key raises nothing by itself; the table refuses it at Post. The message
    // carries the engine's word for the broken rule and the file it happened in.
    const QString error = ErrorOf([&] { t.Post(); });
    EXPECT_TRUE(error.contains(u"UNIQUE")) << error.toStdString();
    EXPECT_TRUE(error.contains(u"keyed.db")) << error.toStdString();
    // Drops the refused row, which leaves the three stored ones.
    t.Close();
    EXPECT_EQ(TableFixture::Query(QStringLiteral("keyed.db"), QStringLiteral("SELECT * FROM keyed"))
                  .size(),
              3);
}

// SQLite keeps text that is no number as text even in an INT column, so the codes read back as 12
// and "n12", each in its own kind. Field names are matched by name and without regard to case,
// whatever the column order.
TEST_F(TTableFileTest, ReadsATableFileMadeByAnotherToolWithItsOwnSchema) {
    // Columns in another order, extra columns, text where numbers belong, and a row id key.
    TableFixture::Exec(QStringLiteral("Outside.DB"), QStringLiteral(R"(
        CREATE TABLE outside (id INTEGER PRIMARY KEY, lname TEXT, extra BLOB, code INT, fname CHAR(5));
        INSERT INTO outside (lname, code, fname) VALUES ('Nouri', 12, 'Sara');
        INSERT INTO outside (lname, code, fname) VALUES ('Rahimi', 'n12', 'Omid');
    )"));
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("Outside.DB"));
    QList<Value> codes;
    QStringList names;
    data::Scan(t, [&] {
        codes << t.FieldValue(u"code");
        names << data::VarToStr(t.FieldValue(u"LName"));
    });
    EXPECT_EQ(codes, (QList<Value>{Value(12), Value(u"n12")}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Nouri"), QStringLiteral("Rahimi")}));
    // Reading such a code is allowed, but comparing it with a number is not: the text would have
    // to become a number first, and that raises.
    EXPECT_EQ(ErrorOf([&] { data::VarEquals(Value(u"n12"), 12); }),
              QStringLiteral("Could not convert variant of type (String) into type (Double)"));
    t.Open();
    t.Append();
    // The column is CHAR(5), so the eight letters are cut to "Moham" and not refused. The code "9"
    // is stored as the number 9.
    t.SetFieldValue(u"fname", QStringLiteral("Mohammad"));
    t.SetFieldValue(u"code", QStringLiteral("9"));
    t.Post();
    t.Close();
    // The id was never set; SQLite gives the new row the next one, 3, after the two rows made
    // above.
    const auto rows =
        TableFixture::Query(QStringLiteral("Outside.DB"),
                            QStringLiteral("SELECT fname, code FROM outside WHERE id = 3"));
    EXPECT_EQ(rows, (QList<QList<Value>>{{Value(u"Moham"), Value(9)}}));
}

// The walk to the rows whose field reads as a text, against the walk it stands for: every row
// read by name and compared. Whatever the action does to the component, both meet the same rows,
// raise the same errors and leave the component the same.
TEST_F(TTableFileTest, WalkWhereMeetsTheRowsAndErrorsOfThePlainWalk) {
    // Column t has no declared type, so SQLite keeps each value as it is written: texts, the
    // numbers 42 and 2.5, a NULL and an empty text side by side.
    TableFixture::Exec(QStringLiteral("w.db"),
                       QStringLiteral("CREATE TABLE w (k INTEGER, t); INSERT INTO w VALUES "
                                      "(0,'ab'), (1,'ab'), (2,42), (3,NULL), (4,2.5), (5,'ba'), "
                                      "(6,''), (7,'aab'), (8,'ab')"));
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("w.db"));
    using Action = std::function<void(int meeting)>;
    // An action is told how many rows were met before this one, counted from 0, so it can act at
    // one meeting only. Going back at every meeting would never end: with "ab", First returns from
    // the second row to the first, and Next leads to the second again.
    const std::vector<std::pair<const char*, Action>> actions = {
        {"reads", [&](int) { t.FieldValue(u"k"); }},
        {"goes back once",
         [&](int meeting) {
             if (meeting == 1)
                 t.First();
         }},
        {"leaves a row pending", [&](int) { t.Append(); }},
        {"closes",
         [&](int meeting) {
             if (meeting == 1)
                 t.Close();
         }},
        {"raises",
         [&](int meeting) {
             if (meeting == 2)
                 throw core::Exception(QStringLiteral("stop"), QStringLiteral("E"));
         }},
    };
    // The rows met, the error, and where the component was left.
    const auto walked = [&](const std::function<void(const std::function<void()>&)>& walk,
                            const Action& action) {
        // Holds the numbers of the rows met, then the error, then the component's state, so one
        // comparison of two lists covers all three.
        QStringList met;
        const QString error = ErrorOf([&] {
            walk([&] {
                met << QString::number(t.RecNo());
                // The row has just been added to the list, hence the minus one: the first row met
                // is meeting 0.
                action(static_cast<int>(met.size()) - 1);
            });
        });
        // The state has to be taken before the Close below, which would wipe out the differences
        // looked for.
        met << error << (t.Active() ? QStringLiteral("open") : QStringLiteral("closed"))
            << QString::number(t.RecNo()) << (t.Eof() ? QStringLiteral("end") : QString());
        // Both walks use the same component, so each must hand it on closed, with no pending row
        // left in it.
        t.Close();
        return met;
    };
    // Begun at the first row, as a lookup begins, or while a row is being appended, whose own
    // value the walk reads at the row it stands at.
    const std::function<void()> starts[] = {[&] {
                                                t.Open();
                                                t.First();
                                            },
                                            [&] {
                                                t.Open();
                                                t.First();
                                                t.Append();
                                                t.SetFieldValue(u"k", Value(5));
                                                t.SetFieldValue(u"t", Value(42));
                                            }};
    // Two starts, three fields, five texts and five actions make 150 pairs of walks. "T" differs
    // from the column's name only in case, and "none" is no column at all, so the two walks must
    // also agree on how a wrong name fails.
    for (const auto& start : starts)
        for (const QString& field :
             {QStringLiteral("t"), QStringLiteral("T"), QStringLiteral("none")})
            for (const QString& text : {QStringLiteral("ab"), QStringLiteral("42"),
                                        QStringLiteral("2.5"), QString(), QStringLiteral("zz")})
                for (const auto& [what, action] : actions) {
                    // The start is run again inside each walk, because the walk before it has
                    // closed the component and dropped the pending row.
                    const QStringList plain = walked(
                        [&](const std::function<void()>& onRow) {
                            start();
                            while (!t.Eof()) {
                                // The field is looked up by name and compared at every row, after
                                // whatever the action did; this is the behaviour the other walk is
                                // held to.
                                if (data::VarEquals(t.FieldValue(field), text))
                                    onRow();
                                t.Next();
                            }
                        },
                        action);
                    const QStringList fast = walked(
                        [&](const std::function<void()>& onRow) {
                            start();
                            // Begins where the start left the component, and has to notice when
                            // the action moves, closes or appends to it.
                            t.WalkWhere(field, text, onRow);
                        },
                        action);
                    EXPECT_EQ(fast, plain) << what << ", field " << field.toStdString()
                                           << ", text \"" << text.toStdString() << "\"";
                }
}

// The engine is for one thread: debug builds stop at the first use of a component, or the first
// count of a text it read, from another thread than the one that has it. The check exists in debug
// builds only (the sanitizer tree runs it), and so does its test.
#ifndef NDEBUG
TEST_F(TTableFileTest, AComponentOrATextUsedFromAnotherThreadStopsADebugBuild) {
    // In this style the test program is started anew for each death test, which is sounder than a
    // bare fork when the statement itself makes threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{Value(1), Value(u"Sara"), Value(u"Ahmadi"), Value(1390), Value(11)}});
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    t.Open();
    const Value name = t.FieldValue(u"lname");
    // The statement runs in a child process, so the component here stays usable. The join matters:
    // a thread object destroyed unjoined ends the program too, but without the message that is
    // matched.
    EXPECT_DEATH(std::thread([&] { t.First(); }).join(), "another thread");
    // Copying is enough to stop, since a copy changes the count of the shared text.
    EXPECT_DEATH(std::thread([&] { const Value copy = name; }).join(), "another thread");
    // On its own thread nothing stops.
    EXPECT_EQ(Value(name), Value(u"Ahmadi"));
}
#endif

// A program that never chose where its tables are is told so at its first open, with the table.
TEST_F(TTableFileTest, AnOpenBeforeAnyStorageIsChosenNamesTheMissingChoice) {
    // The choice of storage is held outside any one component or test, so it must be set back
    // before anything else opens a table.
    db::TableStorage::UseOpener({});
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    const QString error = ErrorOf([&] { t.Open(); });
    // Restored before the checks, as the last Open needs a storage.
    db::Database::UseFiles();
    EXPECT_EQ(error, QStringLiteral("No storage is chosen for the tables of this run.\n"
                                    "Table: stdata.db"));
    EXPECT_FALSE(t.Active());
    // The failed open leaves the component closed but usable: the same object opens once a storage
    // is chosen.
    t.Open();
    EXPECT_TRUE(t.Active());
}

} // namespace
