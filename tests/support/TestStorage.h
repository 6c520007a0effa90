#pragma once

#include "db/Value.h"
#include "support/TestServer.h"

#include <QList>
#include <QString>
#include <memory>
#include <ostream>

namespace testsupport {

// The two storages the table engine runs on, for tests that run the same cases on both.
enum class StorageKind { Files, Server };

inline std::ostream& operator<<(std::ostream& os, StorageKind kind) {
    return os << (kind == StorageKind::Files ? "Files" : "Server");
}
// The name a parameterised test carries.
inline std::string StorageName(StorageKind kind) {
    return kind == StorageKind::Files ? "Files" : "Server";
}

// The engine's storage for one test: table files in the current working directory, or a fresh
// database on the suite's server; chosen for the engine while the object lives. Rows made or
// checked here go around the engine (sqlite3's or libpq's own calls).
class TestStorage {
public:
    explicit TestStorage(StorageKind kind);
    ~TestStorage();
    TestStorage(const TestStorage&) = delete;
    TestStorage& operator=(const TestStorage&) = delete;

    StorageKind Kind() const { return kind_; }
    // The server's database; null on the files.
    const TestDatabase* Database() const { return database_.get(); }
    // What the program is given to use this storage: "" for the files, else the URL.
    QString ProgramUrl() const;

    void CreateDefaultTables() const;
    // Plain SQL on a table ("stdata"): the file stdata.db, or the server's database.
    void Exec(const QString& table, const QString& sql) const;
    QList<QList<db::Value>> Query(const QString& table, const QString& sql) const;
    void Insert(const QString& table, const QList<QList<db::Value>>& rows) const;

private:
    StorageKind kind_;
    std::unique_ptr<TestDatabase> database_;
};

} // namespace testsupport
