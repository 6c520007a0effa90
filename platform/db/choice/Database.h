#pragma once

#include "db/server/ServerConnection.h"

#include <QString>
#include <chrono>
#include <memory>

namespace db {

class TableStorage;

// Where this run keeps its tables: the table files of the working directory (the default), or a
// PostgreSQL server named by a connection URL. Chosen once at start-up, before the first table is
// opened: the choice installs the engine's opener (TableStorage::UseOpener), and every component
// acquires its table from it. A run that chooses nothing opens no table.
class Database {
public:
    // The table files of the working directory.
    static void UseFiles();
    // The tables on the server at this URL (libpq's connection URI or key=value string). It is
    // reached at the first table opened. A URL that holds a password is refused: the password goes
    // in libpq's password file or service file, or its environment.
    // Every exchange with it waits at most the deadline for the server's answer.
    static void UseServer(const QString& url,
                          std::chrono::milliseconds deadline = ServerConnection::DefaultDeadline);
    static bool OnServer();
    static QString ServerUrl();

    // Raises the refusal when a URL holds a password or cannot be read; nothing else.
    static void CheckServerUrl(const QString& url);

    // The connection of the server chosen; null when the run uses the files.
    static std::shared_ptr<ServerConnection> Connection();
    // The table of that name on the server chosen, shared by every component in the run.
    static std::shared_ptr<TableStorage> ServerTableNamed(const QString& fileName);
};

} // namespace db
