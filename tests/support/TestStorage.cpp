#include "support/TestStorage.h"

#include "db/choice/Database.h"
#include "support/TableFixture.h"

namespace testsupport {

TestStorage::TestStorage(StorageKind kind) : kind_(kind) {
    if (kind_ == StorageKind::Server) {
        database_ = std::make_unique<TestDatabase>();
        db::Database::UseServer(database_->Url());
    } else {
        db::Database::UseFiles();
    }
}

TestStorage::~TestStorage() {
    // The engine lets go of the server before its database is dropped.
    db::Database::UseFiles();
}

QString TestStorage::ProgramUrl() const {
    return database_ ? database_->Url() : QString();
}

void TestStorage::CreateDefaultTables() const {
    if (database_)
        database_->CreateDefaultTables();
    else
        TableFixture::CreateDefaultTables();
}

void TestStorage::Exec(const QString& table, const QString& sql) const {
    if (database_)
        database_->Exec(sql);
    else
        TableFixture::Exec(table + QStringLiteral(".db"), sql);
}

QList<QList<db::Value>> TestStorage::Query(const QString& table, const QString& sql) const {
    if (database_)
        return database_->Query(sql);
    return TableFixture::Query(table + QStringLiteral(".db"), sql);
}

void TestStorage::Insert(const QString& table, const QList<QList<db::Value>>& rows) const {
    if (database_)
        database_->Insert(table, rows);
    else
        TableFixture::Insert(table + QStringLiteral(".db"), table, rows);
}

} // namespace testsupport
