// Faults of the table files met by the whole program: at start-up, and in each handler that writes
// (the student registration's, the unit selection's and the report's confirm). Start-up ends with
// the fatal-error box and exit code 1 before any window is shown (damage inside the rows of these
// small files too: their structure is checked as they are opened); a handler ends with the error
// box, its window stays open with its texts, no other table file changes, no row is lost or half
// stored, and once the fault is gone the same confirm stores.

#include "FileFault.h"
#include "RunningProgram.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "core/Exception.h"
#include "data/Scan.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "support/FileContents.h"
#include "support/TableFixture.h"
#include "vcl/TApplication.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <ostream>

namespace {

using reliability::FileFault;
using reliability::Rows;
using testsupport::Contents;
using Kind = FileFault::Kind;
using Box = vcl::DialogService::Box;

const QStringList TableFiles = {"stdata.db", "bdata.db", "vahed.db", "show.db"};

// The first line of the engine's message for a file that cannot be opened.
QString OpenMessage(Kind kind) {
    switch (kind) {
    case Kind::Missing:
        return QStringLiteral("The table file does not exist.");
    case Kind::Locked:
        return QStringLiteral("The table file is locked by another program.");
    case Kind::RandomBytes:
    case Kind::Fifo:
    case Kind::Socket:
    case Kind::Folder:
        return QStringLiteral("The file is not a table file, or it is damaged.");
    case Kind::ZeroLength:
        return QStringLiteral("The table file is empty: it holds no table.");
    case Kind::Truncated:
    case Kind::CutInsidePage:
    case Kind::MiddlePage:
        return QStringLiteral("The table file is damaged.");
    case Kind::ReadOnlyFile:
    case Kind::ReadOnlyFolder:
        break;
    }
    return {};
}

// The error of a scan through the component that Form5 has on the file, open since start-up.
QString FirstScanError(const QString& file) {
    db::TTable* const components[] = {Form5->Table1.get(), Form5->Table2.get(), Form5->Table3.get(),
                                      Form5->Table4.get()};
    db::TTable& table = *components[TableFiles.indexOf(file)];
    try {
        data::Walk(table, [] {});
    } catch (const core::Exception& e) {
        return e.Message();
    }
    return {};
}

bool Damaged(Kind kind) {
    return kind == Kind::RandomBytes || kind == Kind::Truncated || kind == Kind::CutInsidePage ||
           kind == Kind::ZeroLength || kind == Kind::MiddlePage;
}

class StartupFault : public reliability::RunningProgram,
                     public ::testing::WithParamInterface<QString> {};

TEST_P(StartupFault, EndsStartUpWithTheEnginesMessageOrOpensForReadingOnly) {
    const QString file = GetParam();
    const auto before = Files();
    for (const Kind kind : FileFault::AllKinds) {
        SCOPED_TRACE(FileFault::Name(kind));
        boxes.Clear();
        shown.clear();
        {
            FileFault fault(kind, file);
            const QByteArray faulty = Contents(file);
            bool ran = false;
            QString scanError;
            const int code = Start([&] {
                ran = true;
                scanError = FirstScanError(file);
            });
            if (FileFault::Readable(kind)) {
                // The table opens for reading only: the program starts; a write meets the fault.
                EXPECT_EQ(code, 0);
                EXPECT_TRUE(ran);
                EXPECT_EQ(shown, QStringList({"Form1"}));
                EXPECT_TRUE(boxes.Boxes().empty());
                EXPECT_EQ(scanError, QString());
            } else {
                EXPECT_EQ(code, 1);
                EXPECT_FALSE(ran) << "the program never runs";
                EXPECT_TRUE(shown.isEmpty()) << shown.join(u',').toStdString();
                ASSERT_EQ(boxes.Boxes().size(), 1u);
                const auto& box = boxes.Boxes()[0];
                EXPECT_EQ(box.kind, Box::Error);
                EXPECT_EQ(box.caption, QStringLiteral("Application Error"));
                EXPECT_TRUE(box.text.startsWith(
                    QStringLiteral("Exception EDBEngineError in module Project1 at ")))
                    << box.text.toStdString();
                EXPECT_EQ(box.text.section(u'\n', 1, 1), OpenMessage(kind))
                    << box.text.toStdString();
                EXPECT_TRUE(box.text.contains(folder.File(file))) << box.text.toStdString();
            }
            // Start-up never writes: the faulty file is as the fault left it, the others as they
            // were, and a missing file is not made.
            EXPECT_EQ(QFile::exists(file), kind != Kind::Missing);
            EXPECT_EQ(Contents(file), faulty);
        }
        EXPECT_EQ(Files(), before);

        // Once the fault is gone the program starts as usual.
        boxes.Clear();
        shown.clear();
        EXPECT_EQ(Start(), 0);
        EXPECT_EQ(shown, QStringList({"Form1"}));
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(WindowFaults, StartupFault, ::testing::ValuesIn(TableFiles),
                         [](const auto& test) {
                             return test.param.section(u'.', 0, 0).toStdString();
                         });

// A handler that writes, seen from outside: the main window's command that opens its window with
// the operator's texts (round 0 for the first confirm of a run, 1 for the next), its confirm, what
// the window shows, and the rows a confirm stores.
struct Writer {
    const char* name;
    QString file;
    QString component; // its component on the file
    std::function<void(int round)> open;
    std::function<vcl::TForm*()> window;
    std::function<QWidget*()> confirm;
    std::function<QStringList()> texts;
    std::function<Rows(const Rows& before, int round)> after; // the rows once a confirm stored
    // The report empties its table through its component closed, as the last confirm left it, so
    // that a file made writable again is met afresh.
    bool meetsAWritableFileAfresh;
};

void PrintTo(const Writer& w, std::ostream* os) {
    *os << w.name;
}

const Writer Writers[] = {
    {"student registration", QStringLiteral("stdata.db"), QStringLiteral("Table1"),
     [](int round) {
         reliability::Press(Form1->Button1);
         Form2->Edit1->SetText(QString::number(9512003 + round));
         Form2->Edit2->SetText(QStringLiteral("زهرا"));
         Form2->Edit3->SetText(QStringLiteral("كريمي"));
         Form2->Edit4->SetText(QStringLiteral("1400"));
         Form2->Edit5->SetText(QStringLiteral("5555555"));
     },
     [] { return static_cast<vcl::TForm*>(Form2); }, [] { return Form2->Button2; },
     [] {
         return QStringList{Form2->Edit1->Text(), Form2->Edit2->Text(), Form2->Edit3->Text(),
                            Form2->Edit4->Text(), Form2->Edit5->Text()};
     },
     [](const Rows& before, int round) {
         return before + Rows{{9512003 + round, u"زهرا", u"كريمي", 1400, 5555555}};
     },
     false},
    {"unit selection", QStringLiteral("vahed.db"), QStringLiteral("Table3"),
     [](int) {
         reliability::Press(Form1->Button3);
         Form4->ComboBox1->SetText(QStringLiteral("رضايي"));
         Form4->ComboBox2->SetText(QStringLiteral("علي"));
         for (const char16_t* course : {u"رياضي عمومي", u"فيزيک پايه"}) {
             Form4->ComboBox3->SetText(QString::fromUtf16(course));
             reliability::Press(Form4->SpeedButton1);
         }
     },
     [] { return static_cast<vcl::TForm*>(Form4); }, [] { return Form4->Button2; },
     [] {
         QStringList texts{Form4->ComboBox1->Text(), Form4->ComboBox2->Text(),
                           Form4->ComboBox3->Text(), Form4->Edit1->Text()};
         texts << Form4->ListBox1->Items();
         for (const std::int32_t code : SelectedCodes)
             texts << QString::number(code);
         return texts;
     },
     [](const Rows& before, int) { return before + Rows{{9512002, 11}, {9512002, 12}}; }, false},
    {"report", QStringLiteral("show.db"), QStringLiteral("Table4"),
     [](int) {
         reliability::Press(Form1->Button5);
         Form5->ComboBox1->SetText(QStringLiteral("احمدي"));
         Form5->ComboBox2->SetText(QStringLiteral("مريم"));
     },
     [] { return static_cast<vcl::TForm*>(Form5); }, [] { return Form5->Button2; },
     [] { return QStringList{Form5->ComboBox1->Text(), Form5->ComboBox2->Text()}; },
     [](const Rows&, int) {
         // The report shows one student: its rows replace those of earlier reports.
         return Rows{{9512001, u"مريم", u"احمدي", 1234567, 1398, u"رياضي عمومي", 3},
                     {9512001, u"مريم", u"احمدي", 1234567, 1398, u"فيزيک پايه", 4}};
     },
     true},
};

// When the fault comes: before the run's first confirm of the window, whose components are open
// since start-up (a read-only mark is there from before start-up), or after a confirm that stored
// and closed them, so that the next confirm opens its table again.
enum class Moment { FirstConfirm, AfterAStore };

struct Case {
    Kind kind;
    Moment moment;
};

const Case Cases[] = {
    {Kind::Missing, Moment::FirstConfirm},        {Kind::ReadOnlyFile, Moment::FirstConfirm},
    {Kind::ReadOnlyFolder, Moment::FirstConfirm}, {Kind::Locked, Moment::FirstConfirm},
    {Kind::RandomBytes, Moment::FirstConfirm},    {Kind::Truncated, Moment::FirstConfirm},
    {Kind::ZeroLength, Moment::FirstConfirm},     {Kind::MiddlePage, Moment::FirstConfirm},
    {Kind::Fifo, Moment::FirstConfirm},           {Kind::Socket, Moment::FirstConfirm},
    {Kind::Folder, Moment::FirstConfirm},         {Kind::Missing, Moment::AfterAStore},
    {Kind::ReadOnlyFile, Moment::AfterAStore},    {Kind::ReadOnlyFolder, Moment::AfterAStore},
    {Kind::Locked, Moment::AfterAStore},          {Kind::RandomBytes, Moment::AfterAStore},
    {Kind::Truncated, Moment::AfterAStore},       {Kind::ZeroLength, Moment::AfterAStore},
    {Kind::MiddlePage, Moment::AfterAStore},      {Kind::Fifo, Moment::AfterAStore},
    {Kind::Socket, Moment::AfterAStore},          {Kind::Folder, Moment::AfterAStore},
    {Kind::CutInsidePage, Moment::FirstConfirm},  {Kind::CutInsidePage, Moment::AfterAStore},
};

class HandlerFault : public reliability::RunningProgram,
                     public ::testing::WithParamInterface<Writer> {};

TEST_P(HandlerFault, EndsTheConfirmWithTheErrorBoxAndTheSameConfirmStoresOnceTheFaultIsGone) {
    const Writer& w = GetParam();
    const QByteArray initial = Contents(w.file);
    for (const Case& c : Cases) {
        const bool first = c.moment == Moment::FirstConfirm;
        SCOPED_TRACE(std::string(FileFault::Name(c.kind)) +
                     (first ? ", first confirm" : ", after a store"));
        boxes.Clear();
        std::optional<FileFault> fault;
        if (first && FileFault::Readable(c.kind))
            fault.emplace(c.kind, w.file);
        const int code = Start([&] {
            Form5->RvProject1->SetProjectFile(ProjectFile());
            int round = 0;
            if (!first) {
                w.open(round);
                reliability::Press(w.confirm());
                ASSERT_FALSE(w.window()->isVisible()) << boxes.Texts().join(u'|').toStdString();
                ++round;
            }
            const Rows before = Stored(w.file);
            w.open(round);
            ASSERT_TRUE(w.window()->isVisible());
            boxes.Clear();
            const QStringList texts = w.texts();
            auto others = Files();
            others.remove(w.file);
            if (!fault)
                fault.emplace(c.kind, w.file);
            const QByteArray faulty = Contents(w.file);

            reliability::Press(w.confirm());
            ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.Texts().join(u'|').toStdString();
            const auto box = boxes.Boxes()[0];
            EXPECT_EQ(box.kind, Box::Error);
            EXPECT_EQ(box.caption, QStringLiteral("Project1"));
            if (FileFault::Readable(c.kind)) {
                EXPECT_EQ(box.text, w.component + QStringLiteral(": Cannot modify a read-only "
                                                                 "dataset."));
            } else {
                EXPECT_TRUE(box.text.contains(folder.File(w.file))) << box.text.toStdString();
                if (c.kind == Kind::Locked) {
                    EXPECT_TRUE(box.text.contains(QStringLiteral("database is locked")))
                        << box.text.toStdString();
                } else if (!first || FileFault::NotARegularFile(c.kind)) {
                    // The confirm opens the file again and meets the fault as start-up would.
                    EXPECT_EQ(box.text.section(u'\n', 0, 0), OpenMessage(c.kind))
                        << box.text.toStdString();
                }
            }
            EXPECT_TRUE(boxes.Dialogs().isEmpty()) << "no report run";
            EXPECT_TRUE(w.window()->isVisible());
            EXPECT_EQ(w.texts(), texts);
            for (auto other = others.cbegin(); other != others.cend(); ++other)
                EXPECT_EQ(Contents(other.key()), other.value()) << other.key().toStdString();
            if (Damaged(c.kind)) {
                EXPECT_EQ(Contents(w.file), faulty) << "a damaged file is never written over";
            }
            if (c.kind == Kind::Missing) {
                EXPECT_FALSE(QFile::exists(w.file)) << "the program never makes a table file";
            }
            if (FileFault::NotARegularFile(c.kind)) {
                EXPECT_FALSE(QFileInfo(w.file).isFile()) << "nothing is made in its place";
            }
            fault->Heal();
            EXPECT_EQ(Difference(Stored(w.file), before), "") << "no row lost or half stored";

            // The program goes on: once the fault is gone, the same confirm stores.
            boxes.Clear();
            reliability::Press(w.confirm());
            const bool stored = boxes.Boxes().empty();
            EXPECT_TRUE(stored) << boxes.Texts().join(u'|').toStdString();
            EXPECT_EQ(w.window()->isVisible(), !stored);
            EXPECT_EQ(Difference(Stored(w.file), stored ? w.after(before, round) : before), "");
            for (auto other = others.cbegin(); other != others.cend(); ++other)
                EXPECT_EQ(Contents(other.key()), other.value()) << other.key().toStdString();
        });
        EXPECT_EQ(code, 0);
        fault.reset();
        // Each case starts from the same file.
        testsupport::WriteContents(w.file, initial);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowFaults, HandlerFault, ::testing::ValuesIn(Writers),
                         [](const auto& test) {
                             std::string name = test.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

} // namespace
