#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace core {

// How our programs read their command lines: Qt's parser, with -h/--help and -v/--version
// printed to standard output (exit code 0) and a misuse told in one line on standard error
// (exit code 2). QCommandLineParser::process() is not used: it exits from inside, with code 1.
class CommandLine {
public:
    // name: the program or command as the user types it ("tabletool dump"); a command of a
    // program has no version option of its own.
    explicit CommandLine(QString name, bool withVersion = true);

    // Add options, positional arguments and the description here before Parse.
    QCommandLineParser parser;

    // arguments: what follows the program's (or the command's) name. Returns the exit code when
    // the command line is answered already (help, version or a misuse); nothing when the
    // program is to go on with what the parser now holds.
    std::optional<int> Parse(const QStringList& arguments, QTextStream& out, QTextStream& err);

    // After a parse, even one that failed: prints the help or the version when one of them was
    // asked for and gives the exit code 0; nothing otherwise.
    std::optional<int> AnswerHelpOrVersion(QTextStream& out);

    // A misuse found after parsing (an argument missing or left over), told as Parse tells one.
    int Misuse(const QString& message, QTextStream& err) const;

    // The help text, its usage line naming the program as the user types it.
    QString HelpText() const;

    static QString Version();

private:
    QString name_;
    QCommandLineOption help_;
    QCommandLineOption version_;
    bool withVersion_;
};

} // namespace core
