#pragma once

#include <QString>
#include <chrono>

// The per-user setting that names a database server for the program and its launcher: the key
// url in the section [database] of $XDG_CONFIG_HOME/unitselection/unitselection.conf
// (~/.config/unitselection/unitselection.conf when XDG_CONFIG_HOME is not set or not absolute).
//
//     [database]
//     url = postgresql://registrar@db.example/unitselection
//     timeout = 10
//
// timeout is how many seconds a desk waits for a server that gives no answer before it tells the
// operator that the server cannot be reached (10 when not set).
//
// The value is taken as written, blanks around it and one pair of double quotes taken away, so
// that the launcher's reading of the file and the program's agree.
class DatabaseSetting {
public:
    // The file's path for this user.
    static QString FilePath();
    // The URL set in it; empty when the file or the key is missing.
    static QString Url();
    // The same from a file's text.
    static QString UrlIn(const QString& text);
    // The timeout as written in the file; empty when the file or the key is missing.
    static QString Timeout();
    static QString TimeoutIn(const QString& text);
    // The deadline a timeout's text gives: whole seconds from 3 (past the lock timeout of 2 s, so
    // that a lock waited for is never taken for a silent server) to 600; empty: the default.
    // Raises the error that names the setting otherwise.
    static std::chrono::milliseconds DeadlineOf(const QString& timeout);

private:
    static QString ValueIn(const QString& text, QStringView key);
    static QString Value(QStringView key);
};
