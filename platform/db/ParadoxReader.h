#pragma once

#include "db/ParadoxCodePage.h"
#include "db/ParadoxField.h"
#include "db/ParadoxHeader.h"
#include "db/TableSchema.h"
#include "db/Value.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace db {

// A read-only reader of the legacy Paradox table files that offices bring from the old program.
// It takes the whole file into memory, checks the header and the field descriptors at once, and
// gives the rows in table order by following the data blocks along their next links. Anything it
// cannot read faithfully (another field kind, a password, a damaged or cut-short file) raises an
// core::Exception that names the file and what is wrong; it never returns fewer rows than the
// header counts.
class ParadoxReader {
public:
    // codePage 0: decode texts in the code page that the file declares (437 when it names none).
    explicit ParadoxReader(const QString& path, int codePage = 0);
    // A table already in memory; fileName only names it in messages.
    ParadoxReader(QByteArray bytes, QString fileName, int codePage = 0);

    // Whether a file that starts with these bytes (the first 128 are enough) is a Paradox table,
    // so that the engine can point to the import instead of calling the file damaged.
    static bool LooksLikeParadox(const QByteArray& firstBytes);

    const QString& FileName() const { return fileName_; }
    const ParadoxHeader& Header() const { return header_; }
    const QList<ParadoxField>& Fields() const { return fields_; }
    // The code page in which texts are decoded.
    int CodePage() const { return codePage_.Number(); }

    // The layout of a table file that holds the same fields: alpha n as VARCHAR(n), short and
    // logical as SMALLINT, long and date as INTEGER, number as REAL, and the same key.
    TableSchema Schema(const QString& tableName) const;

    // Every row in table order, each value of its field's kind or no value for a blank.
    QList<QList<Value>> Rows() const;

private:
    void ReadHeader();
    void ReadFields();
    QList<Value> ReadRecord(const char* record, qsizetype row) const;
    [[noreturn]] void Fail(const QString& what) const;

    QString fileName_;
    QByteArray bytes_;
    ParadoxHeader header_;
    QList<ParadoxField> fields_;
    ParadoxCodePage codePage_{437};
};

} // namespace db
