// The student lookup skips the rows of other last names and its lists show the snapshot's own
// texts; here every answer it gives is held against the plain walk of every row, written out as
// the windows' rules say, on one table as it grows by rows of another program and of our own. A
// name matches as the operator reads it: the Arabic forms of yeh (and alef maksura) and kaf, as
// the Windows code page keeps them, are the Persian letters a Persian keyboard types.
#include "core/Exception.h"
#include "core/LetterFold.h"
#include "data/StudentLookup.h"
#include "data/Variants.h"
#include "db/Snapshot.h"
#include "db/TTable.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using db::Value;

// What a reading gave: its result as text, its error, and whether the table was left open.
struct Outcome {
    QString result;
    QString error;
    bool open = false;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{" << o.result.toStdString() << " | " << o.error.toStdString() << " | "
               << (o.open ? "open" : "closed") << "}";
}

template <typename Reading> Outcome Read(db::TTable& table, Reading&& read) {
    Outcome o;
    try {
        o.result = read();
    } catch (const core::Exception& e) {
        o.error = e.Message();
    }
    o.open = table.Active();
    table.Close();
    return o;
}

// The plain walk: every row from the first to the end, each field read by name.
template <typename Row> void PlainWalk(db::TTable& t, Row&& onRow) {
    t.Open();
    t.First();
    while (!t.Eof()) {
        onRow();
        t.Next();
    }
    t.Close();
}

// The rule for names, written out: the texts with every form of yeh and kaf made the Persian one.
QString Persian(const QString& text) {
    QString folded = text;
    folded.replace(QChar(0x064A), QChar(0x06CC))
        .replace(QChar(0x0649), QChar(0x06CC))
        .replace(QChar(0x0643), QChar(0x06A9));
    return folded;
}

bool SameName(const Value& stored, const QString& typed) {
    return !stored.IsNull() && Persian(*stored.AsText()) == Persian(typed);
}

QString PlainLastNames(db::TTable& t, QString& kept) {
    PlainWalk(t, [&] { kept += data::VarToStr(t.FieldValue(u"lname")) + u'/'; });
    return kept;
}

QString PlainFirstNames(db::TTable& t, const QString& last, QString& kept) {
    PlainWalk(t, [&] {
        if (SameName(t.FieldValue(u"lname"), last))
            kept += data::VarToStr(t.FieldValue(u"fname")) + u'/';
    });
    return kept;
}

QString PlainResolve(db::TTable& t, const QString& last, const QString& first) {
    QString found = QStringLiteral("none");
    PlainWalk(t, [&] {
        if (!SameName(t.FieldValue(u"lname"), last) || !SameName(t.FieldValue(u"fname"), first))
            return;
        found =
            QStringLiteral("%1 %2 %3 %4 %5")
                .arg(data::VarToInt(t.FieldValue(u"code")))
                .arg(data::VarToStr(t.FieldValue(u"fname")), data::VarToStr(t.FieldValue(u"lname")))
                .arg(data::VarToInt(t.FieldValue(u"nidnumber")))
                .arg(data::VarToInt(t.FieldValue(u"entered")));
    });
    return found;
}

// A list read by the lookup, as the plain walk's text: the entries kept, then the error raised.
QString Listed(const data::ListRead& read, QString& kept) {
    for (const QString& entry : read.texts->ToStringList())
        kept += entry + u'/';
    read.ThrowIfStopped();
    return kept;
}

QString Resolved(db::TTable& t, const QString& last, const QString& first) {
    const std::optional<std::int32_t> code = data::StudentLookup::ResolveCode(t, last, first);
    const data::StudentLookup::Student s = data::StudentLookup::Resolve(t, last, first);
    if (!code)
        return s.code == 0 && s.fname.isEmpty() && s.lname.isEmpty() ? QStringLiteral("none")
                                                                     : QStringLiteral("mismatch");
    if (*code != s.code)
        return QStringLiteral("mismatch");
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(s.code)
        .arg(s.fname, s.lname)
        .arg(s.nidnumber)
        .arg(s.entered);
}

// A list's own searches, for the first entry that begins with a typed text (letter case and the
// forms of yeh and kaf aside) and for the first that is the text, character for character, against
// the rules themselves, entry by entry: for lists of a whole column and of some rows, numbers among
// the texts.
void ExpectFindsAsTheRule(const core::TextList& list, const std::string& what) {
    const QStringList entries = list.ToStringList();
    const QStringList typedTexts = {
        "",     "ر",      "رض",    "رضايي ", "رضايي", "a",   "A",   "AHM",  "Ahmadi", "ahmadi",
        "4",    "42",     "7",     "2.",     "2.5",   "علي", "S",   "Sara", "x",      "#",
        "Late", "Broken", "کریمی", "كريمي",  "کر",    "علی", "على", "عل",   "كامران", "Kک"};
    for (const QString& typed : typedTexts) {
        qsizetype prefix = -1, equal = -1;
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            if (Persian(entries[i]).startsWith(Persian(typed), Qt::CaseInsensitive))
                prefix = i;
            if (entries[i] == typed)
                equal = i;
        }
        EXPECT_EQ(list.FindPrefix(typed), prefix)
            << what << ", typed \"" << typed.toStdString() << "\"";
        EXPECT_EQ(list.FindText(typed), equal)
            << what << ", the text \"" << typed.toStdString() << "\"";
    }
}

// Each test runs twice: with the small tables passed row by row, as they are, and with them
// indexed as a large table is (db::Snapshot::IndexFrom).
class LookupAgainstWalkTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        testsupport::TableFixture::CreateDefaultTables();
        if (GetParam()) {
            data::StudentLookup::DeclareLookups();
            before_ = db::Snapshot::IndexFrom(0);
        }
    }
    void TearDown() override {
        if (GetParam())
            db::Snapshot::IndexFrom(before_);
    }
    qsizetype before_ = 0;

    // Every last name, first name and pair that the table bears, and a few it does not.
    void ExpectSameAsWalk(const char* stage) {
        SCOPED_TRACE(stage);
        const QStringList lasts = {"رضايي", "Ahmadi", "ahmadi", "42",     "Broken", "NoCode",
                                   "Late",  "",       "رضايي ", "رض",     "رضایی",  "کریمی",
                                   "كريمي", "كریمی",  "کامران", "كامرانی"};
        const QStringList firsts = {"علي", "Sara", "7", "2.5", "x", "y", "", "علي ", "علی", "على"};
        {
            QString kept;
            Outcome plain = Read(table_, [&] { return PlainLastNames(table_, kept); });
            if (!plain.error.isEmpty())
                plain.result = kept; // what the window keeps before the failing row
            QString listed;
            Outcome lookup = Read(
                table_, [&] { return Listed(data::StudentLookup::LastNames(table_), listed); });
            if (!lookup.error.isEmpty())
                lookup.result = listed;
            EXPECT_EQ(lookup, plain) << "last names";
            ExpectFindsAsTheRule(*data::StudentLookup::LastNames(table_).texts, "last names");
            table_.Close();
        }
        for (const QString& last : lasts) {
            QString kept;
            Outcome plain = Read(table_, [&] { return PlainFirstNames(table_, last, kept); });
            if (!plain.error.isEmpty())
                plain.result = kept; // what the window keeps before the failing row
            QString listed;
            Outcome lookup = Read(table_, [&] {
                return Listed(data::StudentLookup::FirstNames(table_, last), listed);
            });
            if (!lookup.error.isEmpty())
                lookup.result = listed;
            EXPECT_EQ(lookup, plain) << "first names of \"" << last.toStdString() << "\"";
            ExpectFindsAsTheRule(*data::StudentLookup::FirstNames(table_, last).texts,
                                 "first names of " + last.toStdString());
            table_.Close();
            for (const QString& first : firsts) {
                const Outcome plainPair =
                    Read(table_, [&] { return PlainResolve(table_, last, first); });
                const Outcome lookupPair =
                    Read(table_, [&] { return Resolved(table_, last, first); });
                EXPECT_EQ(lookupPair, plainPair) << "resolution of \"" << last.toStdString()
                                                 << "\", \"" << first.toStdString() << "\"";
            }
        }
    }

    testsupport::TempFolder folder_;
    db::TTable table_{QStringLiteral("Table1"), QStringLiteral("stdata.db")};
};

TEST_P(LookupAgainstWalkTest, ListsResolutionsAndErrorsAreThoseOfThePlainWalk) {
    // (code, fname, lname, entered, nidnumber): repeated names and pairs, letter case, names of
    // one length that share their first and last letters, a number in a name field, rows without a
    // last name, without a first name and without a code; one name in Arabic and in Persian
    // letters, and in both at once.
    testsupport::TableFixture::Insert(
        QStringLiteral("stdata.db"), QStringLiteral("stdata"),
        {{Value(1), Value(u"علي"), Value(u"رضايي"), Value(1390), Value(11)},
         {Value(2), Value(u"Sara"), Value(u"Ahmadi"), Value(1391), Value(12)},
         {Value(3), Value(u"علي"), Value(u"رضايي"), Value(1392), Value(13)},
         {Value(4), Value(u"Sara"), Value(u"ahmadi"), Value(1393), Value(14)},
         {Value(40), Value(u"Mina"), Value(u"Ahamdi"), Value(1393), Value(40)},
         {Value(41), Value(u"علي"), Value(u"رضاپي"), Value(1393), Value(41)},
         {Value(42), Value(u"على"), Value(u"كريمي"), Value(1393), Value(42)},
         {Value(43), Value(u"علی"), Value(u"کریمی"), Value(1393), Value(43)},
         {Value(44), Value(u"Sara"), Value(u"کريمى"), Value(1393), Value(44)},
         {Value(5), Value(7), Value(42), Value(1394), Value(15)},
         {Value(6), Value(u"x"), Value(u"NoCode"), Value(1395), Value(16)},
         {Value(), Value(u"x"), Value(u"NoCode"), Value(1396), Value(17)},
         {Value(8), Value(u"y"), Value(u"NoCode"), Value(1397), Value(18)},
         {Value(9), Value(u"x"), Value(), Value(1398), Value(19)},
         {Value(10), Value(u"y"), Value(u"Broken"), Value(1399), Value(20)},
         {Value(11), Value(), Value(u"Broken"), Value(1400), Value(21)},
         {Value(12), Value(u"y"), Value(u"Broken"), Value(1401), Value(22)}});
    ExpectSameAsWalk("as made");

    // Another program adds rows between two readings: the engine reads the file afresh.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sqlite3"),
                                {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"),
                                 QStringLiteral("stdata.db"),
                                 QStringLiteral("INSERT INTO stdata VALUES "
                                                "(13,'Sara','Late',1402,23),"
                                                "(14,'علي','رضايي',1403,24),"
                                                "(17,'علي','کامرانی',1403,26),"
                                                "(15,NULL,'Late',1404,25)")}),
              0);
    ExpectSameAsWalk("after another program's rows");

    // A row of our own: the snapshot grows in place.
    db::TTable writer(QStringLiteral("Table2"), QStringLiteral("stdata.db"));
    writer.Open();
    writer.Append();
    writer.SetFieldValue(u"code", Value(16));
    writer.SetFieldValue(u"fname", Value(u"Sara"));
    writer.SetFieldValue(u"lname", Value(u"Ahmadi"));
    writer.Post();
    writer.Append();
    writer.SetFieldValue(u"code", Value(18));
    writer.SetFieldValue(u"fname", Value(u"علی"));
    writer.SetFieldValue(u"lname", Value(u"كامراني"));
    writer.Post();
    writer.Close();
    ExpectSameAsWalk("after a row of our own");
}

TEST_P(LookupAgainstWalkTest, AnEmptyTableOrOneWithoutTheFieldAnswersAsTheWalk) {
    ExpectSameAsWalk("empty");
    // A table made by another tool without "lname": the walk's first read names the field.
    testsupport::TableFixture::Exec(
        QStringLiteral("stdata.db"),
        QStringLiteral("DROP TABLE stdata; CREATE TABLE stdata (code INTEGER, fname TEXT); "
                       "INSERT INTO stdata VALUES (1, 'a')"));
    ExpectSameAsWalk("without lname");
    // Names declared as numbers hold whole and real numbers beside texts.
    testsupport::TableFixture::Exec(
        QStringLiteral("stdata.db"),
        QStringLiteral("DROP TABLE stdata; CREATE TABLE stdata (code INTEGER, fname NUMERIC, "
                       "lname NUMERIC, entered INTEGER, nidnumber INTEGER); "
                       "INSERT INTO stdata VALUES (1, 'Sara', 42, 1, 1), (2, 7, 42, 2, 2), "
                       "(3, 'x', 'Ahmadi', 3, 3), (4, 2.5, 42, 4, 4), (5, NULL, 'Late', 5, 5), "
                       "(6, 'y', 42, 6, 6)"));
    ExpectSameAsWalk("numbers in the name fields");
}

INSTANTIATE_TEST_SUITE_P(Lookups, LookupAgainstWalkTest, testing::Bool(),
                         [](const auto& test) { return test.param ? "Indexed" : "RowByRow"; });

} // namespace
