#include "data/StudentLookup.h"

#include "db/Helpers.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using db::Value;
using testsupport::TableFixture;

class StudentLookupTest : public testing::Test {
protected:
    void SetUp() override {
        TableFixture::CreateDefaultTables();
        form_ = std::make_unique<vcl::TForm>(vcl::TFormProps(QStringLiteral("Form9")));
        last_ = new vcl::TComboBox(form_.get(), vcl::TControlProps(QStringLiteral("ComboBox1")));
        first_ = new vcl::TComboBox(form_.get(), vcl::TControlProps(QStringLiteral("ComboBox2")));
    }

    // Students as (code, first name, last name, year of entry, birth-certificate number).
    void Students(const QList<QList<Value>>& rows) {
        TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"), rows);
    }

    testsupport::TempFolder folder_;
    std::unique_ptr<vcl::TForm> form_;
    vcl::TComboBox* last_ = nullptr;
    vcl::TComboBox* first_ = nullptr;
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
        last_->SetText(QString::fromUtf16(c.lastName));
        first_->SetText(QStringLiteral("old"));
        first_->AddItem(QStringLiteral("old"));
        data::StudentLookup::LoadFirstNames(table_, *last_, *first_);
        EXPECT_EQ(first_->Items(), c.firstNames) << QString::fromUtf16(c.lastName).toStdString();
        EXPECT_EQ(first_->Text(), QString());
        EXPECT_FALSE(table_.Active());
    }
}

TEST_F(StudentLookupTest, AStudentWithoutALastNameStopsTheLastNameListAtThatRow) {
    Students({{Value(1), Value(u"a"), Value(u"One"), Value(1), Value(1)},
              {Value(2), Value(u"b"), Value(u"Two"), Value(1), Value(1)},
              {Value(3), Value(u"c"), Value(), Value(1), Value(1)},
              {Value(4), Value(u"d"), Value(u"Four"), Value(1), Value(1)}});
    last_->SetText(QStringLiteral("typed"));
    EXPECT_EQ(ErrorOf([&] { data::StudentLookup::LoadLastNames(table_, *last_); }),
              QStringLiteral("Could not convert variant of type (Null) into type (String)"));
    EXPECT_EQ(last_->Items(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_EQ(last_->Text(), QString());
    EXPECT_TRUE(table_.Active()); // left open where it stopped
}

TEST_F(StudentLookupTest, AMatchingRowWithoutAFirstNameStopsTheFirstNameList) {
    Students({{Value(1), Value(u"a"), Value(u"Same"), Value(1), Value(1)},
              {Value(2), Value(), Value(u"Same"), Value(1), Value(1)}});
    last_->SetText(QStringLiteral("Same"));
    EXPECT_EQ(ErrorOf([&] { data::StudentLookup::LoadFirstNames(table_, *last_, *first_); }),
              QStringLiteral("Could not convert variant of type (Null) into type (String)"));
    EXPECT_EQ(first_->Items(), QStringList{QStringLiteral("a")});
}

TEST_F(StudentLookupTest, ResolutionTakesTheLaterOfIdenticalRowsOrTheEmptyValues) {
    Students({{Value(11), Value(u"رضا"), Value(u"احمدی"), Value(1390), Value(501)},
              {Value(12), Value(u"رضا"), Value(u"کریمی"), Value(1391), Value(502)},
              {Value(13), Value(u"رضا"), Value(u"احمدی"), Value(1392), Value(503)}});
    last_->SetText(QStringLiteral("احمدی"));
    first_->SetText(QStringLiteral("رضا"));
    EXPECT_EQ(data::StudentLookup::ResolveCode(table_, *last_, *first_), 13);
    const auto s = data::StudentLookup::Resolve(table_, *last_, *first_);
    EXPECT_EQ(s.code, 13);
    EXPECT_EQ(s.fname, QStringLiteral("رضا"));
    EXPECT_EQ(s.lname, QStringLiteral("احمدی"));
    EXPECT_EQ(s.entered, 1392);
    EXPECT_EQ(s.nidnumber, 503);
    EXPECT_FALSE(table_.Active());

    first_->SetText(QStringLiteral("رضا "));
    EXPECT_EQ(data::StudentLookup::ResolveCode(table_, *last_, *first_), std::nullopt);
    const auto none = data::StudentLookup::Resolve(table_, *last_, *first_);
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.fname, QString());
    EXPECT_EQ(none.lname, QString());
    EXPECT_EQ(none.entered, 0);
    EXPECT_EQ(none.nidnumber, 0);
}

TEST_F(StudentLookupTest, AStudentRegisteredUnderCodeZeroIsFound) {
    Students({{Value(0), Value(u"b"), Value(u"Zero"), Value(1), Value(1)}});
    last_->SetText(QStringLiteral("Zero"));
    first_->SetText(QStringLiteral("b"));
    EXPECT_EQ(data::StudentLookup::ResolveCode(table_, *last_, *first_), 0);
}

TEST_F(StudentLookupTest, TheFirstNameIsReadOnlyForRowsWhoseLastNameMatches) {
    // The row without a first name bears another last name: never read, no error.
    Students({{Value(1), Value(), Value(u"Other"), Value(1), Value(1)},
              {Value(2), Value(u"b"), Value(u"Same"), Value(1), Value(1)}});
    last_->SetText(QStringLiteral("Same"));
    first_->SetText(QStringLiteral("b"));
    EXPECT_EQ(data::StudentLookup::ResolveCode(table_, *last_, *first_), 2);
}

} // namespace
