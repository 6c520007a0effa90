/*
 * Runs the student lookups against a table file on disk and checks which rows they pick, what they
 * raise and whether they leave the table open. A test stores its rows through the fixture, then
 * hands the fixture's component to a lookup that goes through the file. A list comes back as the
 * texts gathered so far together with a stop that is raised later, on request, so both can be
 * examined. Names must match exactly, blanks included, and a null name stops a lookup where it has
 * to be turned into text.
 */
#include "data/StudentLookup.h"

#include "db/Helpers.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using db::Value;
using testsupport::TableFixture;

// The message a null raises when it is converted to text; the two tests of stopped lists expect
// it.
const QString NullToString =
    QStringLiteral("Could not convert variant of type (Null) into type (String)");

// Turns the stop kept in a read into its message, or "" when the list ran to the end of the table.
QString StopOf(const data::ListRead& read) {
    return ErrorOf([&] { read.ThrowIfStopped(); });
}

class StudentLookupTest : public testing::Test {
protected:
    // Runs after the members are constructed, so table_ exists before its file does; that works
    // because the component is not opened until a lookup uses it.
    void SetUp() override { TableFixture::CreateDefaultTables(); }

    // Students as (code, first name, last name, year of entry, birth-certificate number).
    void Students(const QList<QList<Value>>& rows) {
        TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"), rows);
    }

    // Declared before table_ and therefore destroyed after it: the component is gone before the
    // folder that its file lies in.
    testsupport::TempFolder folder_;
    db::TTable table_{QStringLiteral("Table1"), QStringLiteral("stdata.db")};
};

TEST_F(StudentLookupTest, FirstNamesOfALastNameInTableOrderRepeatsIncluded) {
    Students({{Value(1), Value(u"رضا"), Value(u"احمدی"), Value(1), Value(1)},
              {Value(2), Value(u"علی"), Value(u"کریمی"), Value(1), Value(1)},
              {Value(3), Value(u"مریم"), Value(u"احمدی"), Value(1), Value(1)},
              {Value(4), Value(u"رضا"), Value(u"احمدی"), Value(1), Value(1)},
              {Value(5), Value(u"x"), Value(), Value(1), Value(1)}}); // no last name: passed over
    const struct {
        const char16_t* lastName;
        QStringList firstNames;
    } cases[] = {
        {u"احمدی", {QStringLiteral("رضا"), QStringLiteral("مریم"), QStringLiteral("رضا")}},
        {u"کریمی", {QStringLiteral("علی")}},
        {u"احمدی ", {}}, // a blank after it
        {u"", {}},
        {u"احمد", {}}, // the beginning of a name is not the name
    };
    for (const auto& c : cases) {
        const data::ListRead read =
            data::StudentLookup::FirstNames(table_, QString::fromUtf16(c.lastName));
        // The texts are compared before the stop, and in order: for the first case rows 1, 3 and 4
        // match, so the repeated name must appear twice, first and last.
        EXPECT_EQ(read.texts->ToStringList(), c.firstNames)
            << QString::fromUtf16(c.lastName).toStdString();
        EXPECT_EQ(StopOf(read), QString());
        // A list that reaches the end closes the table, also when nothing matched; a stopped list
        // does not.
        EXPECT_FALSE(table_.Active());
    }
}

TEST_F(StudentLookupTest, AStudentWithoutALastNameStopsTheLastNameListAtThatRow) {
    Students({{Value(1), Value(u"a"), Value(u"One"), Value(1), Value(1)},
              {Value(2), Value(u"b"), Value(u"Two"), Value(1), Value(1)},
              {Value(3), Value(u"c"), Value(), Value(1), Value(1)},
              {Value(4), Value(u"d"), Value(u"Four"), Value(1), Value(1)}});
    const data::ListRead read = data::StudentLookup::LastNames(table_);
    // Row 3 holds the null. The call itself returns normally with the two names before it, and row
    // 4 is never reached although its last name is good.
    EXPECT_EQ(StopOf(read), NullToString);
    EXPECT_EQ(read.texts->ToStringList(), (QStringList{"One", "Two"}));
    EXPECT_TRUE(table_.Active()); // left open where it stopped
}

TEST_F(StudentLookupTest, AMatchingRowWithoutAFirstNameStopsTheFirstNameList) {
    Students({{Value(1), Value(u"a"), Value(u"Same"), Value(1), Value(1)},
              {Value(2), Value(), Value(u"Same"), Value(1), Value(1)},
              {Value(3), Value(u"c"), Value(u"Same"), Value(1), Value(1)}});
    const data::ListRead read = data::StudentLookup::FirstNames(table_, QStringLiteral("Same"));
    EXPECT_EQ(StopOf(read), NullToString);
    // Row 1 is already in the list when row 2 matches and its null first name ends the read, so
    // "c" is missing.
    EXPECT_EQ(read.texts->ToStringList(), QStringList{"a"});
    EXPECT_TRUE(table_.Active());
}

TEST_F(StudentLookupTest, ANumberStoredInANameFieldListsAsItsDigits) {
    // A table made by another tool may hold a number where a name belongs.
    Students({{Value(1), Value(u"a"), Value(u"One"), Value(1), Value(1)},
              {Value(2), Value(7), Value(42), Value(1), Value(1)},
              {Value(3), Value(u"c"), Value(42), Value(1), Value(1)}});
    EXPECT_EQ(data::StudentLookup::LastNames(table_).texts->ToStringList(),
              (QStringList{"One", "42", "42"}));
    // The number 42 matches the typed text "42", and the first name 7 of row 2 is listed as text
    // too.
    EXPECT_EQ(data::StudentLookup::FirstNames(table_, QStringLiteral("42")).texts->ToStringList(),
              (QStringList{"7", "c"}));
}

TEST_F(StudentLookupTest, AMissingTableRaisesBeforeAnyEntry) {
    // Constructing a component on a file that does not exist raises nothing; the error comes when
    // a lookup uses it.
    db::TTable missing(QStringLiteral("Table1"), QStringLiteral("nosuch.db"));
    // Here the call itself throws, whereas a null met among the rows is kept in the returned read.
    EXPECT_THROW(data::StudentLookup::LastNames(missing), core::Exception);
    EXPECT_THROW(data::StudentLookup::FirstNames(missing, QStringLiteral("x")), core::Exception);
}

TEST_F(StudentLookupTest, ResolutionTakesTheLaterOfIdenticalRowsOrTheEmptyValues) {
    Students({{Value(11), Value(u"رضا"), Value(u"احمدی"), Value(1390), Value(501)},
              {Value(12), Value(u"رضا"), Value(u"کریمی"), Value(1391), Value(502)},
              {Value(13), Value(u"رضا"), Value(u"احمدی"), Value(1392), Value(503)}});
    const QString last = QStringLiteral("احمدی");
    // Rows 11 and 13 bear both names and row 12 another last name, so the search must go on past
    // 11 to give 13.
    EXPECT_EQ(data::StudentLookup::ResolveCode(table_, last, QStringLiteral("رضا")), 13);
    const auto s = data::StudentLookup::Resolve(table_, last, QStringLiteral("رضا"));
    EXPECT_EQ(s.code, 13);
    EXPECT_EQ(s.fname, QStringLiteral("رضا"));
    EXPECT_EQ(s.lname, QStringLiteral("احمدی"));
    // Codes 11 and 13 differ in these fields as well: 1390 or 501 here would mean that values of
    // the earlier row were mixed in.
    EXPECT_EQ(s.entered, 1392);
    EXPECT_EQ(s.nidnumber, 503);
    EXPECT_FALSE(table_.Active());

    // With no match the code is absent, while Resolve gives zeros and empty texts. A caller that
    // must tell "not found" from a student with code 0 therefore needs ResolveCode.
    EXPECT_EQ(data::StudentLookup::ResolveCode(table_, last, QStringLiteral("رضا ")), std::nullopt);
    const auto none = data::StudentLookup::Resolve(table_, last, QStringLiteral("رضا "));
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.fname, QString());
    EXPECT_EQ(none.lname, QString());
    EXPECT_EQ(none.entered, 0);
    EXPECT_EQ(none.nidnumber, 0);
}

TEST_F(StudentLookupTest, AStudentRegisteredUnderCodeZeroIsFound) {
    Students({{Value(0), Value(u"b"), Value(u"Zero"), Value(1), Value(1)}});
    // The result must be an optional that holds 0, not an empty one; code that tested the number
    // instead of the optional would lose this student.
    EXPECT_EQ(data::StudentLookup::ResolveCode(table_, QStringLiteral("Zero"), QStringLiteral("b")),
              0);
}

TEST_F(StudentLookupTest, TheFirstNameIsReadOnlyForRowsWhoseLastNameMatches) {
    // The row without a first name bears another last name: never read, no error.
    Students({{Value(1), Value(), Value(u"Other"), Value(1), Value(1)},
              {Value(2), Value(u"b"), Value(u"Same"), Value(1), Value(1)}});
    EXPECT_EQ(data::StudentLookup::ResolveCode(table_, QStringLiteral("Same"), QStringLiteral("b")),
              2);
}

} // namespace
