#pragma once

#include <QString>

namespace vcl {
class DialogService;
}

// What a caller of the start-up sequence may set beyond the program's own defaults: tests set
// these; the program's command line (ProgramCommandLine) sets the database and the setting file.
struct StartupOptions {
    // Shows every box and modal dialog of the run instead of the real ones (tests record them).
    vcl::DialogService* dialogs = nullptr;
    // The program file whose name gives the application title; empty: this process's executable.
    QString exeName;
    // The PostgreSQL server that holds the tables, as a connection URL; empty: the table files of
    // the working folder.
    QString database;
    // How long a silent server is waited for, in seconds, as the setting gives it; empty: the
    // default.
    QString timeout;
    // The per-user setting file, read as start-up begins (a file that cannot be read as a setting
    // ends it in its box): the database when none is set above, and the timeout when none is set
    // above. Empty: no file is read.
    QString settingFile = {};
};
