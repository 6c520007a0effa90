#pragma once

#include <QString>

// The per-user setting that names a database server for the program and its launcher: the key
// url in the section [database] of $XDG_CONFIG_HOME/unitselection/unitselection.conf
// (~/.config/unitselection/unitselection.conf when XDG_CONFIG_HOME is not set or not absolute).
//
//     [database]
//     url = postgresql://registrar@db.example/unitselection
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
};
