/*
 * Runs the poppler command-line tools on a finished PDF and turns what they print into strings,
 * lists and numbers for the tests. The tools are started through Run, whose empty string on
 * failure reaches callers as empty text, an empty font list or a page count of -1.
 */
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
    static const QRegularExpression marks(QStringLiteral("[\u202A-\u202E]"));
    return text.remove(marks);
}

QString PdfProbe::FoldedText(const QString& pdf, int page) {
    return Text(pdf, page).remove(QChar(0x200C)).normalized(QString::NormalizationForm_KC);
}

QStringList PdfProbe::Fonts(const QString& pdf) {
    QStringList fonts;
    const QStringList lines = Run(QStringLiteral("pdffonts"), {pdf}).split(u'\n');
    for (qsizetype i = 2; i < lines.size(); ++i) { // after the heading and its rule
        const QStringList columns = lines[i].simplified().split(u' ');
        // Type and encoding may be several words, so the embedded flag is counted from the end: in
        // "DejaVuSans CID TrueType Identity-H yes yes yes 8 0" the size is 9, and index 4 is the
        // first yes.
        if (columns.size() >= 5) {
            // name type [encoding words...] emb sub uni object ID
            fonts << columns[0] + u' ' + columns[columns.size() - 5];
        }
    }
    return fonts;
}

QStringList PdfProbe::Lines(const QString& pdf, int page) {
    QStringList lines;
    for (const QString& line : Text(pdf, page).split(u'\n')) {
        // pdftotext ends a page with a form feed, which trimmed also strips, so it does not count
        // as a line.
        if (!line.trimmed().isEmpty()) {
            lines << line.trimmed();
        }
    }
    return lines;
}

int PdfProbe::Pages(const QString& pdf) {
    // Multiline lets ^ match at the start of each line, as the Pages entry need not come first in
    // the output.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(Run(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace reportstest
