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
    // The text of the setting file at the path; empty when there is none. Only a regular file of
    // at most MaxBytes with no NUL byte is read, without waiting on what is not a regular file;
    // anything else raises the error that names the file and what is wrong with it.
    static QString Read(const QString& path);
    static constexpr qint64 MaxBytes = qint64{64} * 1024;
    // The URL set in a file's text; empty when the key is missing.
    static QString UrlIn(const QString& text);
    // The timeout as written in a file's text; empty when the key is missing.
    static QString TimeoutIn(const QString& text);
    // The deadline a timeout's text gives: whole seconds from 3 (past the lock timeout of 2 s, so
    // that a lock waited for is never taken for a silent server) to 600; empty: the default.
    // Raises the error that names the setting otherwise.
    static std::chrono::milliseconds DeadlineOf(const QString& timeout);

private:
    static QString ValueIn(const QString& text, QStringView key);
    [[noreturn]] static void Refuse(const QString& path, const QString& reason);
};
