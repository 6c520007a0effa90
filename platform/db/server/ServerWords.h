#pragma once

#include <QByteArray>
#include <QString>

struct pg_result;

namespace db {

// What a server's refusal means for the operator, by its SQLSTATE: the line that heads the
// server's own words in the box. The table files' words are the files' own; a server has none.
class ServerWords {
public:
    // The meaning of a failed statement's code; empty where the server's words say it all.
    static QString Meaning(const QByteArray& code, const pg_result* result);
    // The meaning of a refused connection's code (3D000: the database named is not there);
    // `otherwise` when the code has no words of its own.
    static QString ForConnection(const QString& code, const QString& database,
                                 const QString& otherwise);
};

} // namespace db
