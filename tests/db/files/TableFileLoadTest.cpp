#include "db/files/TableFileLoad.h"

#include "core/Exception.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using db::FieldDef;
using db::Value;

db::TableSchema Courses(int keyFields) {
    db::TableSchema schema;
    schema.tableName = QStringLiteral("bdata");
    schema.fields = {
        FieldDef::FromDeclaration(QStringLiteral("code"), QStringLiteral("INTEGER")),
        FieldDef::FromDeclaration(QStringLiteral("name"), QStringLiteral("VARCHAR(5)")),
        FieldDef::FromDeclaration(QStringLiteral("vahed"), QStringLiteral("SMALLINT"))};
    schema.keyFieldCount = keyFields;
    return schema;
}

TEST(TableFileLoad, RowsGoInConvertedAsAnAppendConvertsThem) {
    testsupport::TempFolder folder;
    const QString file = folder.File(QStringLiteral("bdata.db"));
    db::TableFileLoad load(file, Courses(1));
    load.Add({Value(2), Value(u"فيزيک پايه"), Value(u"3")});
    load.Add({Value(1), Value(), Value(4)});
    EXPECT_EQ(load.Commit(), 2);
    // Text cut to the field's size, a text into a whole-number field as its number, key order.
    EXPECT_EQ(testsupport::TableFixture::Query(file, QStringLiteral("SELECT * FROM bdata")),
              (QList<QList<Value>>{{Value(1), Value(), Value(4)},
                                   {Value(2), Value(u"فيزيک"), Value(3)}}));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{QStringLiteral("bdata.db")});
}

TEST(TableFileLoad, ALoadThatFailsOrNeverCommitsLeavesNoFile) {
    testsupport::TempFolder folder;
    const QString file = folder.File(QStringLiteral("bdata.db"));
    {
        db::TableFileLoad load(file, Courses(1));
        load.Add({Value(1), Value(u"a"), Value(1)});
        EXPECT_TRUE(QFileInfo::exists(file));
    } // never committed
    EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files).isEmpty());

    const struct {
        const char* what;
        QList<Value> row;
        const char16_t* says;
    } cases[] = {
        {"a repeated key", {Value(1), Value(u"b"), Value(2)}, u"UNIQUE constraint failed"},
        {"a value that the field refuses",
         {Value(2), Value(u"b"), Value(u"three")},
         u"Invalid value for field 'vahed'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db::TableFileLoad load(file, Courses(1));
        load.Add({Value(1), Value(u"a"), Value(1)});
        try {
            load.Add(c.row);
            ADD_FAILURE() << "the row was taken";
        } catch (const core::Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf16(c.says)))
                << e.Message().toStdString();
        }
        EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files).isEmpty());
        EXPECT_THROW(load.Commit(), core::Exception);
    }

    // An existing file is never overwritten, nor removed.
    testsupport::TableFixture::Exec(file, QStringLiteral("CREATE TABLE bdata (code INTEGER)"));
    EXPECT_THROW(db::TableFileLoad(file, Courses(0)), core::Exception);
    EXPECT_TRUE(QFileInfo::exists(file));
}

} // namespace
