#pragma once

#include <QProcess>
#include <QString>

namespace reliability {

// Another program (the sqlite3 shell) that holds a transaction on a table file, longer than the
// engine waits, and has deleted every row of it without committing. Release rolls back.
class LockHolder {
public:
    // `begin` is "BEGIN EXCLUSIVE" (nobody else may read or write) or "BEGIN IMMEDIATE" (others
    // may read, only the holder may write).
    LockHolder(const QString& file, const char* begin);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void Release();

private:
    QProcess process_;
};

} // namespace reliability
