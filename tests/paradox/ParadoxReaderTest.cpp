#include "legacy/ParadoxReader.h"

#include "core/Exception.h"
#include "db/ParadoxSignature.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

using db::FieldDef;
using db::ParadoxReader;
using db::Value;
using Rows = QList<QList<Value>>;

QString Fixture(const char* name) {
    return QStringLiteral(PARADOX_FIXTURES "/") + QString::fromLatin1(name);
}

QByteArray Bytes(const char* name) {
    QFile f(Fixture(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

Value I(std::int64_t v) {
    return Value(v);
}

TEST(ParadoxReader, ReadsEveryFieldKindWithItsBlanksSignsAndLimits) {
    const ParadoxReader reader(Fixture("kinds.db"));
    const db::TableSchema schema = reader.Schema(QStringLiteral("kinds"));
    EXPECT_EQ(schema.tableName, u"kinds");
    EXPECT_EQ(schema.keyFieldCount, 0);
    QStringList layout;
    for (const FieldDef& f : schema.fields) {
        layout << f.name + u' ' + f.Declaration();
    }
    EXPECT_EQ(layout, (QStringList{u"id SMALLINT"_s, u"label VARCHAR(12)"_s, u"small SMALLINT"_s,
                                   u"big INTEGER"_s, u"amount REAL"_s, u"day INTEGER"_s,
                                   u"done SMALLINT"_s}));
    // All zero bytes is a blank, while a stored 0 of any kind is a value; the blocks are chained
    // 2 -> 3 -> 1, so table order is not the order in the file.
    const Value null;
    EXPECT_EQ(reader.Rows(),
              (Rows{
                  {I(1), Value(u"plain"), I(0), I(0), Value(0.0), I(1), I(0)},
                  {I(2), null, null, null, null, null, null},
                  {I(3), Value(u"negative"), I(-1), I(-1), Value(-0.5), I(730120), I(1)},
                  {I(4), Value(u"edges"), I(-32767), I(-2147483647), Value(-1.0e300), I(2147483647),
                   I(0)},
                  {I(5), Value(u"max"), I(32767), I(2147483647), Value(1.5e-300), I(0), I(1)},
                  {I(6), Value(u"twelve chars"), I(1), I(1), Value(3.25), I(737425), null},
                  {I(7), Value(u"x"), I(256), I(65536), Value(1234567.125), I(2), null},
              }));
}

TEST(ParadoxReader, HeaderFactsOfEachVersionAndLayout) {
    const struct {
        const char* file;
        int version;
        int keyFields;
        int codePage;
        qsizetype rows;
        std::int64_t firstOfLastRow;
    } cases[] = {
        // Unkeyed Paradox 7, chain 3 -> 1 (emptied) -> 4 -> 2 and a free block of stale records.
        {"office/stdata.db", 12, 0, 1256, 8, 8108},
        // Keyed Paradox 5, its two blocks stored in reverse key order.
        {"office/bdata.db", 10, 1, 1256, 6, 15},
        {"office/vahed.db", 5, 0, 1256, 7, 8105},
        {"keyed2.db", 12, 2, 1256, 3, 2},
        // Paradox 3.5: the short header, no code page of its own.
        {"v35.db", 4, 0, 437, 3, 3},
        {"empty.db", 12, 0, 1256, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ParadoxReader reader(Fixture(c.file));
        EXPECT_EQ(reader.Header().versionId, c.version);
        EXPECT_EQ(reader.Schema(QStringLiteral("t")).keyFieldCount, c.keyFields);
        EXPECT_EQ(reader.CodePage(), c.codePage);
        const Rows rows = reader.Rows();
        ASSERT_EQ(rows.size(), c.rows);
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows.last().first(), I(c.firstOfLastRow));
        }
    }
    QList<std::int64_t> codes;
    for (const auto& row : ParadoxReader(Fixture("office/stdata.db")).Rows()) {
        codes << row[0].Integer();
    }
    EXPECT_EQ(codes, (QList<std::int64_t>{8101, 8102, 8103, 8104, 8105, 8106, 8107, 8108}));
}

TEST(ParadoxReader, TextsComeFromTheCodePageByteForByte) {
    // Persian in 1256 keeps the Arabic yeh (U+064A) that the bytes hold, never the Persian yeh.
    const Rows persian = ParadoxReader(Fixture("office/stdata.db")).Rows();
    EXPECT_EQ(persian[0][1], Value(u"علي"));
    EXPECT_EQ(persian[0][1].Text().back(), QChar(0x064A));
    EXPECT_EQ(persian[2][1], Value(u"پرويز"));
    EXPECT_EQ(persian[3][2], Value(u"گودرزي"));
    EXPECT_EQ(persian[4][2], Value(u"کياني"));    // keheh 0x98, not Arabic kaf
    EXPECT_EQ(persian[1][2], Value(u"كريمي"));    // Arabic kaf 0xDF as stored
    EXPECT_EQ(persian[7][1], Value(u"  فاطمه ")); // blanks at either end are kept

    // Labelled 1252 but holding 1256 bytes: read as labelled, every byte survives, the undefined
    // ones as control characters; the override reads the Persian.
    const Rows labelled = ParadoxReader(Fixture("mislabelled.db")).Rows();
    EXPECT_EQ(labelled[0][1], Value(u"Úáí"));
    EXPECT_EQ(labelled[2][1], Value(u"\u0081ÑæíÒ"));
    EXPECT_EQ(labelled[3][2], Value(u"\u0090æÏÑÒí"));
    const ParadoxReader overridden(Fixture("mislabelled.db"), 1256);
    EXPECT_EQ(overridden.CodePage(), 1256);
    const Rows persianAgain = overridden.Rows();
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(persianAgain[r], persian[r]) << r;
    }
    // A code page that we take from the platform's converter.
    const Rows dos = ParadoxReader(Fixture("v35.db"), 850).Rows();
    EXPECT_EQ(dos[0][1], Value(u"Algebra"));
}

TEST(ParadoxReader, ACutOrDamagedFileFailsCleanlyAndNeverReadsShort) {
    // Every prefix of a table either reads whole or fails with our error; flipping any header
    // byte does the same. Under the sanitizers this also shows that no read leaves the file.
    for (const char* name : {"office/stdata.db", "kinds.db"}) {
        const QByteArray whole = Bytes(name);
        const Rows expected = ParadoxReader(whole, QString::fromLatin1(name)).Rows();
        for (qsizetype n = 0; n < whole.size(); n += 7) {
            try {
                EXPECT_EQ(ParadoxReader(whole.left(n), QStringLiteral("cut")).Rows(), expected)
                    << name << " cut at " << n;
            } catch (const core::Exception& e) {
                EXPECT_EQ(e.ClassName(), u"EParadoxError");
            }
        }
        for (qsizetype at = 0; at < 0x800; ++at) {
            QByteArray damaged = whole;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
            try {
                const ParadoxReader reader(damaged, QStringLiteral("damaged"));
                EXPECT_EQ(reader.Rows().size(), reader.RowCount()) << name << " " << at;
            } catch (const core::Exception&) {
            }
        }
    }
}

TEST(ParadoxReader, HeaderWordsThatRealWritersLeaveDoNotRefuseATable) {
    // A Paradox 4.0 table (version id 5), as Paradox 4 and later write it without a password.
    const QByteArray plain = Bytes("office/vahed.db");
    ASSERT_EQ(plain[0x39], 5);
    const Rows expected = ParadoxReader(plain, QStringLiteral("vahed.db")).Rows();
    QByteArray marked = plain;
    marked.replace(0x25, 4, QByteArray::fromHex("00ff00ff"));
    EXPECT_EQ(ParadoxReader(marked, QStringLiteral("vahed.db")).Rows(), expected);
    // An unkeyed table's key count is not read.
    QByteArray keyCount = plain;
    ASSERT_EQ(keyCount[0x04], 2);
    keyCount[0x23] = 9;
    EXPECT_EQ(ParadoxReader(keyCount, QStringLiteral("vahed.db")).Rows(), expected);
    // The marker with a real word beside it, and a real word in the first place, are passwords.
    QByteArray protectedToo = marked;
    protectedToo.replace(0x5C, 4, QByteArray::fromHex("4c3d2e1f"));
    QByteArray firstWord = plain;
    firstWord.replace(0x25, 4, QByteArray::fromHex("78563412"));
    for (const QByteArray& bytes : {protectedToo, firstWord}) {
        try {
            ParadoxReader reader(bytes, QStringLiteral("vahed.db"));
            ADD_FAILURE() << "read as if without a password";
        } catch (const core::Exception& e) {
            EXPECT_TRUE(e.Message().endsWith(u"it is protected by a password; remove the password "
                                             u"in Paradox and import it again"))
                << e.Message().toStdString();
        }
    }
}

TEST(ParadoxReader, RecognisesAParadoxHeaderFromItsFirstBytes) {
    for (const char* name :
         {"office/stdata.db", "office/bdata.db", "v35.db", "empty.db", "mislabelled.db"}) {
        EXPECT_TRUE(db::ParadoxSignature::Matches(Bytes(name).left(128))) << name;
    }
    const QByteArray stdata = Bytes("office/stdata.db");
    for (const QByteArray& other :
         {Bytes("bad/sqlite.db").left(128), Bytes("bad/index-file.db").left(128), stdata.left(60),
          QByteArray("code\tname\n1\tAlgebra\n").leftJustified(128, ' '), QByteArray(128, '\0')}) {
        EXPECT_FALSE(db::ParadoxSignature::Matches(other)) << other.left(16).toHex().toStdString();
    }
}

} // namespace
