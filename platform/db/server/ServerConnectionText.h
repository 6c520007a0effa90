#pragma once

#include <QString>
#include <QStringList>
#include <libpq-fe.h>

namespace db::connectiontext {

// What the parts of ServerConnection share: its heads and libpq's words as lines.

inline const QString Unreachable = QStringLiteral("The database server cannot be reached.");
inline const QString Refused = QStringLiteral("The database server refused the login.");

// The files' busy timeout: a lock held longer by another desk is reported, never waited out. The
// second column tells whether the server has the functions of the write tokens. The limits that
// keep a lost session from holding the office (SessionLimits) go in the same statement.
inline const QString SessionSettings =
    QStringLiteral("set_config('lock_timeout', '2s', false), "
                   "to_regprocedure('unitselection_write(text,text)') IS NOT NULL");

// libpq's message, a line each, blank lines left out.
inline QStringList Lines(const char* text) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines << trimmed;
    return lines;
}

// Notices (a table that exists already, say) are no errors: nothing is shown.
inline void Quiet(void* /*arg*/, const char* /*message*/) {}

// A result that tells the connection is gone.
inline bool LostWith(const PGresult* result, const PGconn* conn) {
    return result == nullptr ||
           (PQresultStatus(result) == PGRES_FATAL_ERROR && PQstatus(conn) != CONNECTION_OK);
}

} // namespace db::connectiontext
