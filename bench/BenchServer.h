#pragma once

#include <QString>
#include <memory>

namespace bench {

class BenchTables;

// A private PostgreSQL server for the benchmarks, reached over loopback TCP with a password from
// its password file (PGPASSFILE, set for this process and the desks it starts), as a desk in an
// office reaches its server. Started at the first use and stopped when the run ends.
class BenchServer {
public:
    static BenchServer& Shared();
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // The URL of a database on the server.
    QString Url(const QString& database) const;
    // A database with the four tables holding the rows of BenchTables::Shared(rows), copied
    // with tabletool; made once per run. Leaves the working folder at those table files.
    QString Tables(int rows);
    // A fresh database with the four tables of the same rows, for a benchmark that adds many.
    QString FreshTables(int rows);
    // A database with the four tables of a folder's, copied with tabletool once per name.
    QString TablesOf(const BenchTables& files, const QString& name);

private:
    BenchServer();
    QString folder_;
    QString tcpUrl_;
    int made_ = 0;
};

} // namespace bench
