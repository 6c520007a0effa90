#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The package as the install.package fixture made and unpacked it, and a way to run what it
// holds. Paths inside the package are given as in the installed system ("usr/bin/Project1").
class InstalledTree {
public:
    struct Run {
        bool finished = false; // false: it had to be stopped after the time allowed
        int exitCode = -1;
        QString output; // standard output and error, together
    };

    static QString Root();
    static QString Path(const QString& installedPath);
    static QString PackageFile();
    static QByteArray Read(const QString& path);

    // Runs a program to its end, or stops it after timeoutMs.
    static Run Execute(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, int timeoutMs = 60000);
};
