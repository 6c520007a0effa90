#include "reports/PdfProbe.h"

#include <QProcess>
#include <QRegularExpression>

namespace reportstest {

namespace {

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString PdfProbe::Text(const QString& pdf, int page) {
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0) {
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    }
    arguments << pdf << QStringLiteral("-");
    QString text = Run(QStringLiteral("pdftotext"), arguments);
    static const QRegularExpression marks(QStringLiteral("[\u200C\u200E\u200F\u202A-\u202E]"));
    text.remove(marks);
    return text.normalized(QString::NormalizationForm_KC);
}

QStringList PdfProbe::Lines(const QString& pdf, int page) {
    QStringList lines;
    for (const QString& line : Text(pdf, page).split(u'\n')) {
        if (!line.trimmed().isEmpty()) {
            lines << line.trimmed();
        }
    }
    return lines;
}

int PdfProbe::Pages(const QString& pdf) {
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(Run(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace reportstest
