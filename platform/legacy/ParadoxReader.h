#pragma once

#include "db/TableSchema.h"
#include "db/Value.h"
#include "legacy/ParadoxCodePage.h"
#include "legacy/ParadoxField.h"
#include "legacy/ParadoxHeader.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

// A read-only reader of the legacy Paradox table files that offices bring from the old program.
// Opening a table reads its header and field descriptors and walks its chain of data blocks, so
// that every fault of the file's structure shows before the first row is taken; the rows are then
// read block by block in table order, never the whole file at once. Anything it cannot read
// faithfully (another field kind, a password, a damaged or cut-short file) raises a
// core::Exception that names the file and what is wrong, and for a damaged block the block and its
// place in the file. Counts in the header that disagree with the blocks are not trusted: the blocks
// are, and Notes() says so.
class ParadoxReader {
public:
    // codePage 0: decode texts in the code page that the file declares (437 when it names none).
    explicit ParadoxReader(const QString& path, int codePage = 0);
    // A table already in memory; fileName only names it in messages.
    ParadoxReader(QByteArray bytes, QString fileName, int codePage = 0);
    ~ParadoxReader();
    ParadoxReader(const ParadoxReader&) = delete;
    ParadoxReader& operator=(const ParadoxReader&) = delete;

    const QString& FileName() const { return fileName_; }
    const ParadoxHeader& Header() const { return header_; }
    const QList<ParadoxField>& Fields() const { return fields_; }
    // The code page in which texts are decoded.
    int CodePage() const { return codePage_.Number(); }
    // The rows that the table's blocks hold, which is what Rows and ReadRows give.
    qsizetype RowCount() const { return rowCount_; }
    // What the header says that the blocks do not bear out, one sentence each; empty when the
    // header agrees with the blocks.
    const QStringList& Notes() const { return notes_; }

    // The layout of a table file that holds the same fields: alpha n as VARCHAR(n), short and
    // logical as SMALLINT, long and date as INTEGER, number as REAL, and the same key.
    TableSchema Schema(const QString& tableName) const;

    // Gives every row in table order to the sink, each value of its field's kind or no value for a
    // blank. The list is reused from row to row.
    void ReadRows(const std::function<void(const QList<Value>& row)>& sink) const;
    // Every row in table order, at once.
    QList<QList<Value>> Rows() const;

private:
    // A data block of the table order: where it starts in the file and how many records it holds.
    struct Block {
        int number = 0;
        qint64 start = 0;
        int records = 0;
    };

    void Open(int codePage);
    void ReadHeader();
    void ReadFields();
    void WalkBlocks();
    QByteArray ReadAt(qint64 at, qint64 size) const;
    void ReadRecord(const char* record, qsizetype row, const Block& block, qint64 at,
                    QList<Value>& values) const;
    [[noreturn]] void Fail(const QString& what) const;

    QString fileName_;
    std::unique_ptr<QIODevice> device_;
    QByteArray memory_; // the table's bytes, for a table given in memory
    qint64 fileSize_ = 0;
    QByteArray head_; // the header, descriptors and field names
    ParadoxHeader header_;
    QList<ParadoxField> fields_;
    ParadoxCodePage codePage_{437};
    std::vector<Block> blocks_;
    qsizetype rowCount_ = 0;
    QStringList notes_;
};

} // namespace db
