#include "db/files/TableFile.h"

#include "db/EngineError.h"
#include "db/Identifier.h"
#include "db/LookedUpFields.h"
#include "db/ParadoxSignature.h"
#include "db/ReadOnlyDescriptor.h"
#include "db/Snapshot.h"
#include "db/files/SnapshotRead.h"
#include "db/files/SqliteError.h"
#include "db/files/StructureCheck.h"
#include "db/files/TableFileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace db {
namespace {

constexpr int BusyTimeoutMs = 2000;

// Every table file opened in this run, by its canonical path: all components on one file share it,
// and a component that opens the file again finds its rows in memory.
QHash<QString, std::shared_ptr<TableFile>>& OpenFiles() {
    static QHash<QString, std::shared_ptr<TableFile>> files;
    return files;
}

void StartEngine() {
    static const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK)
        throw EngineError::Make(
            {QStringLiteral("An error occurred while attempting to initialize the table engine "
                            "(SQLite %1).")
                 .arg(QString::fromLatin1(sqlite3_libversion())),
             QStringLiteral("Error code: $%1").arg(rc, 4, 16, QLatin1Char('0')).toUpper()});
}

QString TableFileFromPath(const QString& path) {
    return QStringLiteral("File: %1").arg(path);
}

// Why a file that cannot be seen is not there: missing, or behind a folder that may not be searched
// (its name cannot even be looked up there).
QString NotFound(const QString& path) {
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 || errno != EACCES)
        return QStringLiteral("The table file does not exist.");
    QStringList folders;
    for (QString folder = QFileInfo(path).absolutePath();; folder = QFileInfo(folder).path()) {
        folders.prepend(folder);
        if (QFileInfo(folder).isRoot())
            break;
    }
    for (const QString& folder : folders)
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0)
            return QStringLiteral("The table file cannot be reached: the folder %1 may not be "
                                  "searched.")
                .arg(folder);
    return QStringLiteral("The table file cannot be reached: a folder on its path may not be "
                          "searched.");
}

// Writable for us, and marked writable at all: an administrator's account ignores the marks, yet a
// file or folder that its owner made read-only stays read-only for the program.
bool MarkedWritable(const QString& path) {
    const QByteArray local = path.toLocal8Bit();
    struct stat st{};
    if (::stat(local.constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(local.constData(), W_OK) == 0;
}

// A table file in a read-only folder is read-only too: a commit makes its journal beside it.
bool Writable(const QString& path) {
    return MarkedWritable(path) && MarkedWritable(QFileInfo(path).absolutePath());
}

// The first bytes of the file, read without waiting on what is no regular file: anything but a
// regular file is not a table file.
QByteArray ReadHeader(const QString& path) {
    const ReadOnlyDescriptor file(path);
    if (file.Failed())
        throw EngineError::Make(
            {QStringLiteral("The table file cannot be read: %1.").arg(file.ErrorText()),
             TableFileFromPath(path)});
    if (!file.IsRegularFile())
        throw EngineError::Make({QStringLiteral("The file is not a table file, or it is damaged."),
                                 TableFileFromPath(path)});
    const int fd = file.Get();
    QByteArray header(128, '\0');
    qsizetype got = 0;
    while (got < header.size()) {
        const ssize_t n = ::read(fd, header.data() + got, static_cast<size_t>(header.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EngineError::Make(
                {QStringLiteral("The table file cannot be read: %1.")
                     .arg(QString::fromStdString(std::generic_category().message(errno))),
                 TableFileFromPath(path)});
        if (n == 0)
            break;
        got += n;
    }
    header.truncate(got);
    return header;
}

} // namespace

TableFile::FileSignature TableFile::FileSignature::Of(const QString& path) {
    struct stat st{};
    if (::stat(path.toLocal8Bit().constData(), &st) != 0)
        return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

QString TableFile::StorageLine() const {
    return TableFileFromPath(path_);
}

bool TableFile::OnDisk() const {
    return signature_ == FileSignature::Of(path_) && readOnly_ == !Writable(path_);
}

std::shared_ptr<TableFile> TableFile::Acquire(const QString& fileName) {
    StartEngine();
    const QString path = QDir::current().absoluteFilePath(fileName);
    const QFileInfo info(path);
    if (!info.exists())
        throw EngineError::Make({NotFound(path), TableFileFromPath(path)});
    const QString key = info.canonicalFilePath();
    // Kept only while the file on disk is the one we read: replaced, rewritten by other means or
    // with other permissions, it is opened afresh (commits of other programs show in data_version).
    auto open = OpenFiles().value(key);
    if (open && open->Current())
        return open;
    // Its rows are no longer wanted; its read must not run beside the new open of the same file.
    if (open)
        open->StopRead();
    OpenFiles().remove(key);
    std::shared_ptr<TableFile> file(new TableFile(path, fileName));
    OpenFiles().insert(key, file);
    return file;
}

TableFile::TableFile(QString path, QString fileName)
    : path_(std::move(path)), fileName_(std::move(fileName)), db_(nullptr, sqlite3_close_v2) {
    tableName_ = QFileInfo(fileName_).completeBaseName();
    OpenConnection();
    // Before the schema is taken: a view under the table's name would pass for the table. The
    // first read of the schema also rolls a hot journal back.
    TableFileCheck::Objects(db_.get(), path_, tableName_);
    ReadSchema();
    TableFileCheck::Length(db_.get(), path_);
    StartRead();
}

TableFile::~TableFile() {
    RollbackWrite();
    StopRead();
    // Statements go before the connection they belong to.
    select_ = {};
    count_ = {};
    insert_ = {};
    deleteAll_ = {};
    readBack_ = {};
    dataVersion_ = {};
}

core::Exception TableFile::Failure(int code) const {
    return SqliteError::FromConnection(db_.get(), code, path_);
}

void TableFile::OpenConnection() {
    const QByteArray header = ReadHeader(path_);
    if (header.isEmpty())
        throw EngineError::Make({QStringLiteral("The table file is empty: it holds no table."),
                                 TableFileFromPath(path_)});
    if (!header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
        if (ParadoxSignature::Matches(header))
            throw EngineError::Make(
                {QStringLiteral("The file is a Paradox table of the old program, not a table file "
                                "of this one."),
                 QStringLiteral("Convert the old tables once with: tabletool import OLD-FOLDER "
                                "NEW-FOLDER"),
                 TableFileFromPath(path_)});
        throw EngineError::Make({QStringLiteral("The file is not a table file, or it is damaged."),
                                 TableFileFromPath(path_)});
    }

    // A file or folder that cannot be written opens for reading only; the first append then fails.
    readOnly_ = !Writable(path_);
    signature_ = FileSignature::Of(path_);

    sqlite3* raw = nullptr;
    openFlags_ = (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                 SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &raw, openFlags_, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK)
        throw Failure(rc);
    sqlite3_busy_timeout(db_.get(), BusyTimeoutMs);
    sqlite3_extended_result_codes(db_.get(), 1);
    // The snapshot holds the rows; a large cache of the file's pages would hold them twice. Every
    // read is a whole scan at a reload, and a reload follows another program's commit, which
    // empties the cache anyway.
    sqlite3_exec(db_.get(), "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
    if (!readOnly_) {
        const int prc =
            sqlite3_exec(db_.get(), "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr,
                         nullptr, nullptr);
        if (prc != SQLITE_OK)
            throw Failure(prc);
    }
}

void TableFile::ReadSchema() {
    const QString table = QuoteIdentifier(tableName_);
    SqliteStatement info(db_.get(), QStringLiteral("PRAGMA table_info(%1)").arg(table));
    QStringList key;
    QList<std::pair<int, QString>> keyed;
    int rc;
    while ((rc = info.Step()) == SQLITE_ROW) {
        const QString name = info.Column(1).Text();
        const Value type = info.Column(2);
        fields_ << FieldDef::FromDeclaration(name, type.IsNull() ? QString() : type.Text());
        if (const std::int64_t pk = info.ColumnInt64(5); pk > 0)
            keyed << std::pair{static_cast<int>(pk), name};
    }
    if (rc != SQLITE_DONE)
        throw Failure(rc);
    if (fields_.isEmpty())
        throw EngineError::Make(
            {QStringLiteral("The table file holds no table named \"%1\".").arg(tableName_),
             TableFileFromPath(path_)});
    std::sort(keyed.begin(), keyed.end());
    for (const auto& k : keyed)
        key << QuoteIdentifier(k.second);
    keyed_ = !key.isEmpty();

    QStringList columns, parameters;
    for (const FieldDef& f : fields_) {
        columns << QuoteIdentifier(f.name);
        parameters << QStringLiteral("?");
    }
    const QString order = keyed_ ? key.join(u", ") : QStringLiteral("rowid");
    selectSql_ =
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(u", "), table, order);
    select_ = SqliteStatement(db_.get(), selectSql_);
    countSql_ = QStringLiteral("SELECT count(*) FROM %1").arg(table);
    count_ = SqliteStatement(db_.get(), countSql_);
    if (!readOnly_) {
        insert_ = SqliteStatement(db_.get(),
                                  QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(table, columns.join(u", "), parameters.join(u", ")));
        deleteAll_ = SqliteStatement(db_.get(), QStringLiteral("DELETE FROM %1").arg(table));
        if (!keyed_)
            readBack_ =
                SqliteStatement(db_.get(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                               .arg(columns.join(u", "), table));
    }
    dataVersion_ = SqliteStatement(db_.get(), QStringLiteral("PRAGMA data_version"));
}

std::int64_t TableFile::DataVersion() {
    const int rc = dataVersion_.Step();
    if (rc != SQLITE_ROW) {
        dataVersion_.Reset();
        throw Failure(rc);
    }
    const std::int64_t version = dataVersion_.ColumnInt64(0);
    dataVersion_.Reset();
    return version;
}

FileConnection::Target TableFile::WayIn() const {
    // The same way in as this connection's, so that the read and the check meet the file as a
    // scan would.
    return {path_, openFlags_, BusyTimeoutMs, signature_.device, signature_.inode};
}

void TableFile::StartCheck() {
    checkOwed_ = true;
    if (signature_.size <= TableFileCheck::CheckedAtOpen) {
        MakeOwedCheck();
        return;
    }
    try {
        check_ = std::make_unique<StructureCheck>(WayIn());
    } catch (const std::system_error&) {
        // No thread to be had: checked now, before any row is served.
        MakeOwedCheck();
    }
}

void TableFile::MakeOwedCheck() {
    if (!checkOwed_)
        return;
    if (!TableFileCheck::Structure(db_.get(), path_))
        throw Failure(sqlite3_extended_errcode(db_.get()));
    checkOwed_ = false;
}

void TableFile::StartRead() {
    StartCheck();
    readVersion_ = DataVersion();
    SnapshotRead::Source source;
    source.file = WayIn();
    source.select = selectSql_;
    source.count = countSql_;
    source.columns = static_cast<int>(fields_.size());
    source.indexed = LookedUpFields::Columns(path_, fields_);
    try {
        read_ = std::make_unique<SnapshotRead>(std::move(source));
    } catch (const std::system_error&) {
        // No thread to be had: the first scan reads the rows itself.
    }
}

bool TableFile::RowsArriving() const {
    return (read_ && !read_->Ended()) || (check_ && !check_->Ended());
}

void TableFile::TakeRead() {
    const std::unique_ptr<StructureCheck> check = std::move(check_);
    const std::unique_ptr<SnapshotRead> read = std::move(read_);
    // A check that failed or could not be made stays owed: the rows read beside it are dropped
    // with the read, and no row is served until the check, made again, passes (a reread of the
    // rows alone would not find what the check found).
    if (check && check->Take())
        checkOwed_ = false;
    if (!read)
        return;
    std::shared_ptr<Snapshot> rows;
    try {
        rows = read->Take();
    } catch (...) {
        readFailure_ = std::current_exception();
        throw;
    }
    // Nothing read (the path names another file now): the next read goes through this connection.
    if (rows) {
        snapshot_ = std::move(rows);
        snapshotVersion_ = readVersion_;
    }
}

void TableFile::RequireReadable() {
    // A failure met before this write is read again: what held the read off (another program's
    // lock) may be gone since, and a damaged file fails as it did.
    const bool earlier = readFailure_ != nullptr;
    if (read_ || check_) {
        try {
            TakeRead();
        } catch (const core::Exception&) {
            // Kept, and raised below.
        }
    }
    MakeOwedCheck();
    if (earlier)
        Reload();
    if (readFailure_)
        std::rethrow_exception(readFailure_);
}

void TableFile::StopRead() noexcept {
    read_.reset();
    check_.reset();
}

void TableFile::Reload() {
    const std::int64_t version = DataVersion();
    auto fresh = std::make_shared<Snapshot>(static_cast<int>(fields_.size()));
    SnapshotRead::Reserve(count_.Handle(), *fresh);
    const int rc = SnapshotRead::ReadRows(select_.Handle(), *fresh, nullptr);
    select_.Reset();
    // A read that failed part way is never published: the scan fails as the engine says.
    if (rc != SQLITE_DONE)
        throw Failure(rc);
    fresh->EndLoad();
    // Indexed at its first look-up.
    for (const int column : LookedUpFields::Columns(path_, fields_))
        fresh->WantTextIndex(column);
    snapshot_ = std::move(fresh);
    snapshotVersion_ = version;
    readFailure_ = nullptr;
}

void TableFile::CheckReachable() {
    DataVersion();
}

std::shared_ptr<Snapshot> TableFile::Rows() {
    if (read_ || check_)
        TakeRead();
    MakeOwedCheck();
    if (!snapshot_ || DataVersion() != snapshotVersion_)
        Reload();
    return snapshot_;
}

void TableFile::RunStatement(SqliteStatement& statement, const QString& failureHeading) {
    // Inside a write the statement joins it; SQLite undoes a failed statement by itself and the
    // write goes on, to be committed or rolled back as a whole.
    const bool own = !inTransaction_;
    int rc =
        own ? sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
    if (rc == SQLITE_OK) {
        rc = statement.Step();
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        statement.Reset();
        if (rc == SQLITE_OK && own)
            rc = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        core::Exception failure = EngineError::Make(QStringList{failureHeading} +
                                                    SqliteError::Describe(db_.get(), rc, path_));
        if (own && !sqlite3_get_autocommit(db_.get()))
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw failure;
    }
    if (own)
        signature_ = FileSignature::Of(path_);
}

void TableFile::BeginWrite() {
    if (writing_)
        return;
    RequireReadable();
    if (!readOnly_) {
        const int rc = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw Failure(rc);
        inTransaction_ = true;
    }
    writing_ = true;
}

void TableFile::CommitWrite() {
    if (!writing_)
        return;
    if (inTransaction_) {
        const int rc = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            core::Exception failure =
                EngineError::Make(QStringList{QStringLiteral("The rows could not be stored.")} +
                                  SqliteError::Describe(db_.get(), rc, path_));
            RollbackWrite();
            throw failure;
        }
        inTransaction_ = false;
        signature_ = FileSignature::Of(path_);
    }
    writing_ = false;
}

void TableFile::RollbackWrite() noexcept {
    if (inTransaction_) {
        if (!sqlite3_get_autocommit(db_.get()))
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        // The snapshot may hold rows of the write: the next scan reads the file as it is.
        snapshot_.reset();
        inTransaction_ = false;
    }
    writing_ = false;
}

void TableFile::Insert(const QList<Value>& row) {
    RequireReadable();
    // One INSERT in one transaction: a row is stored whole or not at all.
    for (int i = 0; i < row.size(); ++i)
        insert_.Bind(i + 1, row[i]);
    RunStatement(insert_, QStringLiteral("The row could not be stored."));
    // Our own commit leaves data_version as it was, so the snapshot must follow by itself: the row
    // is read back as stored, with the column's affinity applied. A keyed table rereads in key
    // order.
    if (keyed_ || !snapshot_) {
        snapshot_.reset();
        return;
    }
    const std::int64_t rowid = sqlite3_last_insert_rowid(db_.get());
    readBack_.Bind(1, Value(rowid));
    if (readBack_.Step() == SQLITE_ROW) {
        QList<Value> stored;
        for (int c = 0; c < fields_.size(); ++c)
            stored << readBack_.Column(c);
        snapshot_->Append(stored);
    } else {
        snapshot_.reset();
    }
    readBack_.Reset();
}

void TableFile::DeleteAll() {
    RequireReadable();
    RunStatement(deleteAll_, QStringLiteral("The rows could not be deleted."));
    // As for an insert, data_version does not tell of our own commit. Components still reading the
    // old snapshot keep it until their next first row.
    snapshot_ = std::make_shared<Snapshot>(static_cast<int>(fields_.size()));
    snapshot_->EndLoad();
}

} // namespace db
