#include "ImportOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

const QString ImportOptions::kUsage =
    QStringLiteral("usage: tabletool import [--codepage N] SRC DEST\n");

std::optional<ImportOptions> ImportOptions::Parse(const QStringList& args) {
    QCommandLineParser parser;
    // Only the long form exists; "-codepage" would otherwise read as eight short options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption codePage(QStringLiteral("codepage"),
                                      QStringLiteral("The code page of the old texts."),
                                      QStringLiteral("N"));
    parser.addOption(codePage);
    if (!parser.parse(QStringList{QStringLiteral("tabletool import")} + args))
        return std::nullopt;
    const QStringList paths = parser.positionalArguments();
    if (paths.size() != 2)
        return std::nullopt;
    ImportOptions options;
    options.source = paths[0];
    options.target = paths[1];
    if (parser.isSet(codePage)) {
        bool ok = false;
        options.codePage = parser.value(codePage).toInt(&ok);
        if (!ok || options.codePage <= 0)
            return std::nullopt;
    }
    return options;
}
