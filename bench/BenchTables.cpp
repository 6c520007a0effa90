/*
 * Builds a throwaway folder of SQLite tables whose rows are computed from the row index alone, so
 * equal counts give equal data. The constructor moves the process into the folder, has the schema
 * code create the tables, then runs Fill once per table with a lambda that binds one row. That
 * order matters, since Fill opens its files by relative name. The working folder is state of the
 * whole process: Shared sets it again at each call and the destructor puts the earlier one back.
 */
#include "BenchTables.h"

#include "data/DefaultSchema.h"
#include "db/files/TableFileSchema.h"

#include <QDir>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace bench {
namespace {

const char16_t* const Last[] = {u"احمدی", u"محمدی", u"حسینی", u"رضایی", u"کریمی",
                                u"موسوی", u"جعفری", u"صادقی", u"رحیمی", u"نوری"};
const char16_t* const First[] = {u"علی",  u"رضا",   u"مریم", u"زهرا",
                                 u"حسین", u"فاطمه", u"محمد", u"سارا"};

void Exec(sqlite3* db, const char* sql) {
    // The message belongs to the connection; runtime_error copies it, so it outlives the close
    // during unwinding.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Fills one table with rows made by a row maker, binding every value as a parameter.
template <typename MakeRow>
void Fill(const QString& file, const char* insert, int rows, MakeRow&& makeRow) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.toUtf8().constData(), &raw);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    Exec(db.get(), "BEGIN");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.get(), insert, -1, &stmt, nullptr);
    for (int i = 0; i < rows; ++i) {
        makeRow(stmt, i);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
        // Needed before the next round: SQLite refuses to bind to a statement that has been
        // stepped and not reset.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    Exec(db.get(), "COMMIT");
}

void BindText(sqlite3_stmt* stmt, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone before the statement is
    // stepped.
    sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

} // namespace

QString BenchTables::LastName(int i) {
    // Ten names with 1000 numbers give 10,000 different last names: i = 2345 takes Last[5] and the
    // number 234, and i = 12345 gives the same again.
    return QString::fromUtf16(Last[i % 10]) + QString::number(i / 10 % 1000);
}
QString BenchTables::FirstName(int i) {
    return QString::fromUtf16(First[i % 8]);
}
QString BenchTables::CourseName(int i) {
    return QStringLiteral("درس %1").arg(i);
}

BenchTables::BenchTables(int students, int courses, int selections, int reportRows)
    : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
    db::TableFileSchema::CreateAll(dir_.path(), data::DefaultSchema::All());
    Fill(QStringLiteral("stdata.db"), "INSERT INTO stdata VALUES (?,?,?,?,?)", students,
         [](sqlite3_stmt* s, int i) {
             sqlite3_bind_int(s, 1, i + 1);
             BindText(s, 2, FirstName(i));
             BindText(s, 3, LastName(i));
             sqlite3_bind_int(s, 4, 1395 + i % 10);
             sqlite3_bind_int(s, 5, 100000 + i);
         });
    Fill(QStringLiteral("bdata.db"), "INSERT INTO bdata VALUES (?,?,?)", courses,
         [](sqlite3_stmt* s, int i) {
             sqlite3_bind_int(s, 1, i + 1);
             BindText(s, 2, CourseName(i));
             sqlite3_bind_int(s, 3, 1 + i % 4);
         });
    Fill(QStringLiteral("vahed.db"), "INSERT INTO vahed VALUES (?,?)", selections,
         [students, courses](sqlite3_stmt* s, int i) {
             // The last students first: a name of one of them belongs to no later student.
             sqlite3_bind_int(s, 1, std::max(students, 1) - i / 12 % std::max(students, 1));
             // The max keeps the divisor from being zero when there are no courses; every
             // selection then names course 1.
             sqlite3_bind_int(s, 2, 1 + i % std::max(courses, 1));
         });
    Fill(QStringLiteral("show.db"), "INSERT INTO show VALUES (?,?,?,?,?,?,?)", reportRows,
         [](sqlite3_stmt* s, int i) {
             // Row 40 belongs to student 3, so it stores code 4, the name of course 40 % 12 = 4
             // and a last value of 1.
             const int student = i / 12;
             sqlite3_bind_int(s, 1, student + 1);
             BindText(s, 2, FirstName(student));
             BindText(s, 3, LastName(student));
             sqlite3_bind_int(s, 4, 100000 + student);
             sqlite3_bind_int(s, 5, 1395 + student % 10);
             BindText(s, 6, CourseName(i % 12));
             sqlite3_bind_int(s, 7, 1 + i % 4);
         });
}

BenchTables& BenchTables::Shared(int rows) {
    static std::map<int, std::unique_ptr<BenchTables>> made;
    // A new size gets an empty slot here; if the constructor throws, the slot stays empty and the
    // next call tries again.
    std::unique_ptr<BenchTables>& tables = made[rows];
    if (!tables)
        tables = std::make_unique<BenchTables>(rows, rows, rows, rows);
    tables->Enter();
    return *tables;
}

void BenchTables::Enter() const {
    QDir::setCurrent(dir_.path());
}

BenchTables::~BenchTables() {
    // Runs before dir_ is destroyed, so the process has left the folder by the time it is deleted.
    QDir::setCurrent(previous_);
}

} // namespace bench
