#pragma once

#include "core/Exception.h"
#include "db/FieldDef.h"
#include "db/SqliteStatement.h"
#include "db/Value.h"

#include <QList>
#include <QString>
#include <memory>

struct sqlite3;

namespace db {

class Snapshot;

// One open table file, shared by every component that names it: its connection, its schema, its
// prepared statements and the snapshot of its rows.
class TableFile {
public:
    // The shared state of the table file at this path, opened when no component holds it yet.
    static std::shared_ptr<TableFile> Acquire(const QString& fileName);
    // Whether the file on disk is still the one read, with the same permissions.
    bool OnDisk() const;

    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    const QString& FileName() const { return fileName_; }
    const QList<FieldDef>& Fields() const { return fields_; }
    bool ReadOnly() const { return readOnly_; }

    // The rows as now committed in the file, reread only when another connection has committed.
    std::shared_ptr<Snapshot> Rows();
    // Stores one row in one transaction; the snapshot follows.
    void Insert(const QList<Value>& row);
    // Deletes every row in one transaction; the snapshot becomes empty.
    void DeleteAll();

private:
    // What tells that the file on disk is still the one whose rows we hold.
    struct FileSignature {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = -1, modified = 0;
        static FileSignature Of(const QString& path);
        friend bool operator==(const FileSignature&, const FileSignature&) = default;
    };

    TableFile(QString path, QString fileName);
    void OpenConnection();
    void ReadSchema();
    void Reload();
    std::int64_t DataVersion();
    core::Exception Failure(int code) const;
    // Runs a statement in a transaction of its own; a failure rolls it back and raises the
    // engine's message headed by the given line.
    void Commit(SqliteStatement& statement, const QString& failureHeading);

    QString path_;
    QString fileName_;
    QString tableName_;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_;
    bool readOnly_ = false;
    FileSignature signature_;
    bool keyed_ = false;
    QList<FieldDef> fields_;
    SqliteStatement select_;
    SqliteStatement insert_;
    SqliteStatement deleteAll_;
    SqliteStatement readBack_;
    SqliteStatement dataVersion_;
    std::shared_ptr<Snapshot> snapshot_;
    std::int64_t snapshotVersion_ = -1;
};

} // namespace db
