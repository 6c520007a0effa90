/*
 * Works out where a report's PDF goes and tests that place before writing starts. Proposed joins
 * the report's name parts, has FileNameFrom make them fit for a file name and puts the result in
 * ProposedFolder; Choose opens the save dialog at such a path, and Complete turns typed text into
 * a full path. Confirm comes last, since it runs Fault on the finished path and then asks about a
 * file already there. No state is kept between calls, and an empty string stands for no choice, no
 * name or no fault.
 */
#include "reports/OutputFile.h"

#include "reports/ReportBox.h"
#include "reports/ValueText.h"
#include "vcl/TApplication.h"

#include <QCalendar>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace reports {

namespace {

constexpr qsizetype kLongestName = 180; // characters, below the file systems' 255 bytes

} // namespace

// The platform can name a documents folder that does not exist, so the path is tested as well as
// the string.
QString OutputFile::ProposedFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

// Unfit characters are replaced one for one, so "a/b: c" becomes "a_b_ c". The result can be
// empty, as for "...", and callers need a name to fall back on.
QString OutputFile::FileNameFrom(const QString& text) {
    QString name;
    for (const QChar c : text) {
        const bool unfit = c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' ||
                           c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
                           c == u'|' || c.category() == QChar::Other_Control;
        name += unfit ? QChar(u'_') : c;
    }
    // Folding the spaces first brings a dot behind leading blanks to the front, where the loop
    // below can take it off.
    name = name.simplified();
    // No hidden file, no name of dots alone.
    while (name.startsWith(u'.')) {
        name.remove(0, 1);
    }
    // Trimmed again because the cut, or a dot removed from before a space, can leave a blank at an
    // end.
    return name.left(kLongestName).trimmed();
}

// Joins the raw parts first and cleans them together, so a literal "Grades " and a field that
// reads "A/1" give "Grades A_1.pdf". With no rows, or no such column, a field adds nothing.
QString OutputFile::Proposed(const ReportDefinition& report, const ReportData& data, QDate date) {
    QString text;
    for (const ContentPart& part : report.fileName) {
        switch (part.kind) {
        case ContentPart::Kind::Literal:
            text += part.text;
            break;
        case ContentPart::Kind::Field:
            if (!data.rows.empty()) {
                const int column = data.ColumnIndex(part.text);
                if (column >= 0) {
                    text += ValueText::Format(data.rows.front()[static_cast<std::size_t>(column)],
                                              false);
                }
            }
            break;
        case ContentPart::Kind::Date:
            // For this kind the part's text is the date format. Slashes in it become "_" when the
            // whole name is cleaned below.
            text += date.toString(part.text,
                                  QCalendar(report.calendar == ReportDefinition::Calendar::Jalali
                                                ? QCalendar::System::Jalali
                                                : QCalendar::System::Gregorian));
            break;
        default:
            break; // the reader takes fields and the date only
        }
    }
    QString name = FileNameFrom(text);
    if (name.isEmpty()) {
        name = FileNameFrom(report.caption);
    }
    if (name.isEmpty()) {
        name = QStringLiteral("report");
    }
    return QDir(ProposedFolder()).filePath(name + QStringLiteral(".pdf"));
}

// Blank input comes back empty. With the folder "/tmp", "list" gives "/tmp/list.pdf" and
// "list.txt" gives "/tmp/list.txt.pdf".
QString OutputFile::Complete(const QString& typed, const QString& folder, const QString& fileName) {
    QString path = typed.trimmed();
    if (path.isEmpty()) {
        return path;
    }
    if (path == u"~" || path.startsWith(QStringLiteral("~/"))) {
        // Dropping just the tilde keeps the slash after it; a lone "~" becomes the home folder
        // itself and is then handled as a folder.
        path = QDir::homePath() + path.mid(1);
    }
    if (QFileInfo(path).isRelative()) {
        path = QDir(folder).filePath(path);
    }
    // A name that ends in a separator, or names a folder that is there, means that folder: the
    // proposed file goes into it, never a file beside it.
    const bool aFolder = path.endsWith(u'/') || QFileInfo(path).isDir();
    // Cleaning strips a trailing slash, so the folder test has to come before it.
    path = QDir::cleanPath(path);
    if (aFolder) {
        path = QDir(path).filePath(fileName.isEmpty() ? QStringLiteral("report.pdf") : fileName);
    }
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    return path;
}

// The tests run from the folder down to the file, so the message names the first obstacle met.
QString OutputFile::Fault(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const QFileInfo folderInfo(folder);
    const QString quotedFolder = ValueText::Isolated(folder);
    const QString quotedPath = ValueText::Isolated(path);
    if (!folderInfo.exists()) {
        return QStringLiteral("پوشه‌ي «%1» وجود ندارد. پوشه‌ي ديگري "
                              "برگزينيد.")
            .arg(quotedFolder);
    }
    if (!folderInfo.isDir()) {
        return QStringLiteral(
                   "«%1» پوشه نيست. پوشه‌ي ديگري برگزينيد.")
            .arg(quotedFolder);
    }
    if (file.isDir()) {
        return QStringLiteral(
                   "«%1» يک پوشه است؛ نام پرونده‌اي را بنويسيد.")
            .arg(quotedPath);
    }
    // Trying is the one sure test: permissions, a read-only file system, the owner's rights.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".unitselection-XXXXXX")));
    if (!probe.open()) {
        return QStringLiteral(
                   "در پوشه‌ي «%1» نمي‌توان نوشت. پوشه‌ي ديگري "
                   "برگزينيد.")
            .arg(quotedFolder);
    }
    // The probe file is deleted when the object goes out of scope, on whichever return follows.
    probe.close();
    // The probe only shows that a new file can be created in the folder; an existing one has
    // permissions of its own.
    if (file.exists() && !file.isWritable()) {
        return QStringLiteral(
                   "پرونده‌ي «%1» را نمي‌توان بازنويسي کرد. "
                   "نام "
                   "ديگري "
                   "برگزينيد.")
            .arg(quotedPath);
    }
    return {};
}

QString OutputFile::Choose(const QString& proposed, QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("ذخيره‌ي گزارش"),
                       QFileInfo(proposed).absolutePath(),
                       QStringLiteral("پرونده‌هاي PDF (*.pdf)"));
    dialog.setObjectName(QStringLiteral("RvFileDialog"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposed);
    if (vcl::Application->Dialogs().ExecModal(dialog) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

bool OutputFile::Confirm(const QString& path, QWidget* parent) {
    if (const QString fault = Fault(path); !fault.isEmpty()) {
        ReportBox::Error(fault, parent);
        return false;
    }
    if (!QFileInfo::exists(path)) {
        return true;
    }
    return ReportBox::Ask(
        QStringLiteral("پرونده‌ي «%1» هست. به جاي آن نوشته شود؟")
            .arg(ValueText::Isolated(path)),
        parent);
}

} // namespace reports
