/*
 * Prepares and observes runs of the whole program for the reliability tests. Constructing the
 * fixture fills the table files and resets the selection globals; Start then passes the test's
 * steps to the scenario runner while an application-wide event filter notes the windows that
 * appear. Stored, Difference and Files compare the tables before and after a run. File names are
 * relative, so they refer to whatever directory is current at the call.
 */
#include "RunningProgram.h"

#include "FileFault.h"
#include "app/Project1.h"
#include "app/Unit1.h"
#include "data/DefaultSchema.h"
#include "selection/Unit4.h"
#include "support/FileContents.h"
#include "support/ProgramScenario.h"
#include "support/TableFixture.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <sstream>

namespace reliability {

using testsupport::Contents;
using testsupport::TableFixture;

RunningProgram::RunningProgram() {
    // The members are already built here, so the temporary folder exists before the tables are
    // written.
    MakeTables();
    // The selection lives for the run of a process; each run here is a fresh program.
    SelectedCodes.fill(0);
    SelectedCount = 0;
    DuplicateFound = 0;
}

void RunningProgram::MakeTables() {
    TableFixture::CreateDefaultTables();
    // Rows enough for table files of several pages, none of them named by the tests' operator.
    TableFixture::Exec(QStringLiteral("stdata.db"),
                       QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                      "FROM s WHERE n < 300) INSERT INTO stdata SELECT 1000 + n, "
                                      "'نام ' || n, 'خانواده ' || n, 1390, 5000 + n FROM s"));
    TableFixture::Exec(QStringLiteral("bdata.db"),
                       QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                      "FROM s WHERE n < 300) INSERT INTO bdata SELECT 100 + n, "
                                      "'درس ' || n, 1 + n % 4 FROM s"));
    // n % 300 repeats after 300 rows, so each pair is stored twice: n = 1 and n = 301 both give
    // 1001, 101.
    TableFixture::Exec(QStringLiteral("vahed.db"),
                       QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                      "FROM s WHERE n < 600) INSERT INTO vahed SELECT "
                                      "1000 + n % 300, 100 + n % 300 FROM s"));
    TableFixture::Exec(QStringLiteral("show.db"),
                       QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                      "FROM s WHERE n < 300) INSERT INTO show SELECT 1000 + n, "
                                      "'نام ' || n, 'خانواده ' || n, 5000 + n, 1390, 'درس ' || n, "
                                      "2 FROM s"));
    // These codes lie outside the generated 1001 to 1300, so a test can pick out its own rows by
    // code.
    TableFixture::Insert(
        QStringLiteral("stdata.db"), QStringLiteral("stdata"),
        {{9512001, u"مريم", u"احمدي", 1398, 1234567}, {9512002, u"علي", u"رضايي", 1399, 7654321}});
    TableFixture::Insert(QStringLiteral("bdata.db"), QStringLiteral("bdata"),
                         {{11, u"رياضي عمومي", 3}, {12, u"فيزيک پايه", 4}});
    TableFixture::Insert(QStringLiteral("vahed.db"), QStringLiteral("vahed"),
                         {{9512001, 11}, {9512001, 12}});
    // QFile::copy does not overwrite: a project file already in the folder stays as it is.
    QFile::copy(QStringLiteral(UNITSEL_SOURCE_DIR "/share/rav1.rav"), ProjectFile());
}

QString RunningProgram::ProjectFile() {
    return QDir::current().absoluteFilePath(QStringLiteral("rav1.rav"));
}

int RunningProgram::Start(const std::function<void()>& whileRunning) {
    return testsupport::RunProgramScenario(&boxes, whileRunning);
}

// The table name is the file name up to its first dot, "stdata.db" giving stdata, so pass a bare
// name without a path. The fixed order lets Difference compare by position.
Rows RunningProgram::Stored(const QString& file) {
    return TableFixture::Query(
        file, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(file.section(u'.', 0, 0)));
}

// Only the first differing position is told. A row lost from the middle therefore shows as a
// changed one: A, C against A, B, C reports row 1 as C, not B.
std::string RunningProgram::Difference(const Rows& actual, const Rows& expected) {
    const auto text = [](const QList<db::Value>& row) {
        std::ostringstream out;
        for (const db::Value& value : row) {
            out << (&value == row.constData() ? "{" : ", ");
            PrintTo(value, &out);
        }
        out << "}";
        return out.str();
    };
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
            return "row " + std::to_string(i) + " is " + text(actual[i]) + ", not " +
                   text(expected[i]);
    // Reached only when all shared positions agree, so the extra or absent rows are at the end.
    if (actual.size() != expected.size())
        return std::to_string(actual.size()) + " rows, not " + std::to_string(expected.size());
    return {};
}

// Compares more strictly than Stored: a rewrite that leaves every row equal can still change the
// bytes.
QHash<QString, QByteArray> RunningProgram::Files() {
    QHash<QString, QByteArray> files;
    for (const auto& [file, schema] : data::DefaultSchema::All())
        files[file] = Contents(file);
    return files;
}

// The click is delivered synchronously: if its handler opens a modal dialog, this returns only
// after that dialog closes.
void Press(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton);
}

// Needs a living QApplication. The list is held by reference, so it must outlive the filter; the
// fixture declares shown before watch_ for that.
RunningProgram::Watch::Watch(QStringList& shown) : shown_(shown) {
    qApp->installEventFilter(this);
}

RunningProgram::Watch::~Watch() {
    qApp->removeEventFilter(this);
}

// Child widgets fail isWindow, and a window shown twice is noted twice. Returning false lets the
// event go on to its receiver.
bool RunningProgram::Watch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            shown_ << widget->objectName();
    return false;
}

} // namespace reliability
