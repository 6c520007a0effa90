#include "core/CommandLine.h"

#include <QCoreApplication>

namespace core {

CommandLine::CommandLine(QString name, bool withVersion)
    : name_(std::move(name)), help_({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Shows these options and ends.")),
      version_({QStringLiteral("v"), QStringLiteral("version")},
               QStringLiteral("Shows the version and ends.")),
      withVersion_(withVersion) {
    parser.addOption(help_);
    if (withVersion_)
        parser.addOption(version_);
}

std::optional<int> CommandLine::Parse(const QStringList& arguments, QTextStream& out,
                                      QTextStream& err) {
    if (!parser.parse(QStringList{name_} + arguments))
        return Misuse(parser.errorText(), err);
    return AnswerHelpOrVersion(out);
}

std::optional<int> CommandLine::AnswerHelpOrVersion(QTextStream& out) {
    if (parser.isSet(help_)) {
        out << HelpText();
        out.flush();
        return 0;
    }
    if (withVersion_ && parser.isSet(version_)) {
        out << name_ << ' ' << Version() << '\n';
        out.flush();
        return 0;
    }
    return std::nullopt;
}

int CommandLine::Misuse(const QString& message, QTextStream& err) const {
    // The usage line of the help, so that the one line says what would have been right.
    const QString usage = HelpText().section(u'\n', 0, 0);
    err << name_ << ": " << message << ' ' << usage << '\n';
    err.flush();
    return 2;
}

QString CommandLine::HelpText() const {
    // Qt's usage line names the program by the process's first argument, a full path as often
    // as not, or by a stand-in before the application object exists.
    const QString shown = QCoreApplication::instance() != nullptr
                              ? QCoreApplication::arguments().value(0)
                              : QStringLiteral("<executable_name>");
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ") + shown;
    if (text.startsWith(usage))
        text.replace(0, usage.size(), QStringLiteral("Usage: ") + name_);
    return text;
}

QString CommandLine::Version() {
    return QStringLiteral(UNITSEL_VERSION);
}

} // namespace core
