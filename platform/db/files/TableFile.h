#pragma once

#include "core/Exception.h"
#include "db/FieldDef.h"
#include "db/TableStorage.h"
#include "db/Value.h"
#include "db/files/FileConnection.h"
#include "db/files/SqliteStatement.h"

#include <QList>
#include <QString>
#include <exception>
#include <memory>

struct sqlite3;

namespace db {

class Snapshot;
class SnapshotRead;
class StructureCheck;

// One open table file, shared by every component that names it: its connection, its schema, its
// prepared statements and the snapshot of its rows. The embedded storage: an SQLite 3 file in the
// working directory.
//
// Opening it decides whether the table can be opened at all (the file is there, a regular file,
// readable, not locked, an SQLite database whose schema names the table, no trigger and no view in
// the table's place, the file's length the one its header gives); its rows are then read on a
// thread of their own (SnapshotRead), and the first scan or write waits for them. The structure
// check of a larger file runs beside that read (StructureCheck). Damage that only a full read or
// the check finds is raised there, by the first scan, and every write is refused meanwhile.
class TableFile final : public TableStorage {
public:
    // The shared state of the table file at this path, opened when no component holds it yet.
    static std::shared_ptr<TableFile> Acquire(const QString& fileName);
    // Whether the file on disk is still the one read, with the same permissions.
    bool OnDisk() const;

    ~TableFile() override;

    const QString& FileName() const { return fileName_; }
    const QList<FieldDef>& Fields() const override { return fields_; }
    QString StorageLine() const override;
    bool ReadOnly() const override { return readOnly_; }
    // A file in the middle of a write stays the one written, whatever happens on disk meanwhile.
    bool Current() const override { return writing_ || OnDisk(); }

    // True from the open until the rows read in the background are taken.
    bool RowsPending() const override { return read_ != nullptr || check_ != nullptr; }
    bool RowsArriving() const override;
    // Asks the file's version, as a scan does first: a lock held past the busy timeout raises.
    void CheckReachable() override;
    // The rows as now committed in the file, reread only when another connection has committed.
    // The first call waits for the background read and raises its failure.
    std::shared_ptr<Snapshot> Rows() override;
    // Stores one row in one transaction (or in the write begun); the snapshot follows.
    void Insert(const QList<Value>& row) override;
    // Deletes every row in one transaction (or in the write begun); the snapshot becomes empty.
    void DeleteAll() override;

    // BEGIN IMMEDIATE: the file's write lock, waited for as long as the busy timeout. A file that
    // can only be read takes no lock: its first append is refused anyway.
    void BeginWrite() override;
    void CommitWrite() override;
    void RollbackWrite() noexcept override;
    bool Writing() const override { return writing_; }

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
    // How the background read and check open the file this connection opened.
    FileConnection::Target WayIn() const;
    // The structure check: made now for a small file, beside the first read for a larger one.
    void StartCheck();
    // The structure check made on this connection while none has passed: raises what it finds,
    // or the lock that kept it from being made.
    void MakeOwedCheck();
    void StartRead();
    // Waits for the background read and takes its rows; raises its failure, which is kept.
    void TakeRead();
    // Before a write: the background read taken, and the write refused while the rows could not
    // be read, so that a damaged file is never written over; a read that failed before is made
    // again.
    void RequireReadable();
    // Ends the background read unread, when another open of the file takes the place of this one.
    void StopRead() noexcept;
    void Reload();
    std::int64_t DataVersion();
    core::Exception Failure(int code) const;
    // Runs one writing statement: in a transaction of its own, or inside the write under way
    // (BeginWrite). A failure undoes the statement and raises the engine's message headed by the
    // given line.
    void RunStatement(SqliteStatement& statement, const QString& failureHeading);

    QString path_;
    QString fileName_;
    QString tableName_;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_;
    bool readOnly_ = false;
    FileSignature signature_;
    bool keyed_ = false;
    QList<FieldDef> fields_;
    SqliteStatement select_;
    SqliteStatement count_;
    SqliteStatement insert_;
    SqliteStatement deleteAll_;
    SqliteStatement readBack_;
    SqliteStatement dataVersion_;
    std::shared_ptr<Snapshot> snapshot_;
    std::int64_t snapshotVersion_ = -1;
    QString selectSql_;
    QString countSql_;
    int openFlags_ = 0;
    std::unique_ptr<SnapshotRead> read_;
    std::unique_ptr<StructureCheck> check_;
    std::int64_t readVersion_ = -1;  // data_version when the background read began
    std::exception_ptr readFailure_; // of the background read, until a read succeeds
    bool checkOwed_ = false;         // no structure check has passed yet
    bool writing_ = false;
    bool inTransaction_ = false; // a write begun on a file that can be written
};

} // namespace db
