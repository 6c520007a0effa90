// Bad input in every box of every window, typed key by key or pasted through the clipboard: texts
// far beyond their fields' sizes, control characters, lone surrogates and text that came from
// invalid UTF-8. Nothing crashes; a text box's text is stored cut to its field's size and reads
// back exactly, so that the windows that look students and courses up by name find it; a number
// box refuses it with the conversion's message and stores nothing; a combo box still completes.

#include "RunningProgram.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "data/Scan.h"
#include "db/TTable.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

using reliability::Press;
using reliability::Rows;
using Box = vcl::DialogService::Box;

QString Repeated(const QString& piece, qsizetype size) {
    QString text;
    while (text.size() < size)
        text += piece;
    return text.left(size);
}

const struct BadText {
    const char* name;
    QString text;
} BadTexts[] = {
    {"100 000 characters", Repeated(QStringLiteral("نامN۱٢"), 100000)},
    {"control characters",
     QStringLiteral("a\u0001\u0007\b\t\n\u000b\f\r\u001b\u007f\u0085b\u200f\u202e\u2066c") +
         QChar(u'\0') + QStringLiteral("d")},
    {"lone surrogates", QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDC00) +
                            QStringLiteral("z") + QChar(0xDE00) + QChar(0xD83D) +
                            QStringLiteral("q") + QChar(0xD83D)},
    {"invalid UTF-8", QString::fromUtf8("\xff\xfe"
                                        "a\xc3\x28"
                                        "b\xe2\x82"
                                        "c\xed\xa0\x80"
                                        "d\xf0\x9f\x98")},
    {"a pair astride every field's end",
     Repeated(QStringLiteral("ب"), 29) + QStringLiteral("😀") + Repeated(QStringLiteral("پ"), 9) +
         QStringLiteral("😀") + Repeated(QStringLiteral("ت"), 19) + QStringLiteral("😀😀")},
};

enum class Way { Pasted, Typed };
constexpr Way Ways[] = {Way::Pasted, Way::Typed};
const char* Name(Way way) {
    return way == Way::Pasted ? "pasted" : "typed";
}
// Typing a hundred thousand keys says nothing that a few hundred do not.
constexpr qsizetype TypedKeys = 300;

QLineEdit* EditOf(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(box);
}

// The operator replaces the box's text: everything selected, then the clipboard's text pasted
// with Ctrl+V, or the text typed one character at a time.
void Enter(QWidget* box, const QString& text, Way way) {
    EditOf(box)->selectAll();
    if (way == Way::Pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    const QList<uint> characters = text.left(TypedKeys).toUcs4();
    for (const uint character : characters)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown,
                            QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1),
                            Qt::NoModifier);
}

QString BoxText(QWidget* box) {
    return EditOf(box)->text();
}

// The first `size` characters, a pair of surrogates counting as one.
QString Cut(const QString& text, qsizetype size) {
    const QList<uint> characters = text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                             std::min(size, characters.size()));
}

bool HasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// A row's fields read through the program's own engine, as the next scan reads them.
QList<db::Value> ReadBack(const QString& file, const QString& key, std::int32_t code) {
    db::TTable table(QStringLiteral("Probe"), file);
    QList<db::Value> found;
    data::Scan(table, [&] {
        if (table.FieldValue(key) == db::Value(code)) {
            found.clear();
            for (const db::FieldDef& field : table.Fields())
                found << table.FieldValue(field.name);
        }
    });
    return found;
}

// The file passes the engine's own check, and every text in it is valid UTF-8, so that any other
// tool reads it as the program does.
void ExpectSound(const QString& file) {
    using testsupport::TableFixture;
    EXPECT_EQ(TableFixture::Query(file, QStringLiteral("PRAGMA integrity_check")), (Rows{{u"ok"}}))
        << file.toStdString();
    const QString table = file.section(u'.', 0, 0);
    for (const auto& column : TableFixture::Query(
             file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)))
        for (const auto& value : TableFixture::Query(
                 file,
                 QStringLiteral("SELECT hex(\"%1\") FROM \"%2\" WHERE typeof(\"%1\") = 'text'")
                     .arg(column[0].Text(), table))) {
            const QByteArray bytes = QByteArray::fromHex(value[0].Text().toLatin1());
            EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes)
                << file.toStdString() << " " << column[0].Text().toStdString();
        }
}

using BadInput = reliability::RunningProgram;

// Student and course registration store the names cut to their fields; the unit selection then
// finds the student and the course by the stored texts, pasted into its boxes as the lists show
// them, and stores the selection under the student's code.
TEST_F(BadInput, TextBoxesStoreTheTextCutToTheFieldSizeAndTheWindowsFindItAgain) {
    for (const BadText& bad : BadTexts)
        for (const Way way : Ways) {
            SCOPED_TRACE(std::string(bad.name) + ", " + Name(way));
            testsupport::TempFolder caseFolder;
            MakeTables();
            boxes.Clear();
            const std::int32_t code = 9600001;
            EXPECT_EQ(
                Start([&] {
                    Press(Form1->Button1);
                    Form2->Edit1->SetText(QString::number(code));
                    Enter(Form2->Edit2, bad.text, way);
                    Enter(Form2->Edit3, bad.text, way);
                    Form2->Edit4->SetText(QStringLiteral("1400"));
                    Form2->Edit5->SetText(QStringLiteral("1"));
                    const QString first = BoxText(Form2->Edit2);
                    const QString last = BoxText(Form2->Edit3);
                    EXPECT_FALSE(HasLoneSurrogate(first + last));
                    if (way == Way::Pasted) {
                        EXPECT_EQ(first, Cut(bad.text, bad.text.size()));
                    }
                    Press(Form2->Button2);
                    ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Texts().join(u'|').toStdString();
                    EXPECT_FALSE(Form2->isVisible());
                    const QList<db::Value> student =
                        ReadBack(QStringLiteral("stdata.db"), QStringLiteral("code"), code);
                    ASSERT_EQ(student.size(), 5);
                    EXPECT_EQ(student[1].Text(), Cut(first, 30));
                    EXPECT_EQ(student[2].Text(), Cut(last, 40));

                    Press(Form1->Button2);
                    Form3->Edit1->SetText(QString::number(code));
                    Enter(Form3->Edit2, bad.text, way);
                    Form3->Edit3->SetText(QStringLiteral("2"));
                    const QString course = BoxText(Form3->Edit2);
                    Press(Form3->Button2);
                    ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Texts().join(u'|').toStdString();
                    const QList<db::Value> stored =
                        ReadBack(QStringLiteral("bdata.db"), QStringLiteral("code"), code);
                    ASSERT_EQ(stored.size(), 3);
                    EXPECT_EQ(stored[1].Text(), Cut(course, 60));

                    Press(Form1->Button3);
                    EXPECT_TRUE(Form4->ComboBox1->Items().contains(Cut(last, 40)));
                    Enter(Form4->ComboBox1, Cut(last, 40), Way::Pasted);
                    EXPECT_EQ(Form4->ComboBox2->Items(), QStringList{Cut(first, 30)});
                    Enter(Form4->ComboBox2, Cut(first, 30), Way::Pasted);
                    Enter(Form4->ComboBox3, Cut(course, 60), Way::Pasted);
                    Press(Form4->SpeedButton1);
                    ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Texts().join(u'|').toStdString();
                    Press(Form4->Button2);
                    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts().join(u'|').toStdString();
                    EXPECT_EQ(testsupport::TableFixture::Query(
                                  QStringLiteral("vahed.db"),
                                  QStringLiteral("SELECT stcode, bcode FROM vahed "
                                                 "ORDER BY rowid DESC LIMIT 1")),
                              (Rows{{code, code}}));
                }),
                0);
            for (const char* file : {"stdata.db", "bdata.db", "vahed.db"})
                ExpectSound(file);
        }
}

// A box whose field holds numbers refuses the text with the conversion's message, the window keeps
// its texts, and no table file changes.
TEST_F(BadInput, NumberBoxesRefuseItWithTheConversionMessageAndStoreNothing) {
    const auto notAnInteger = [](const QString& text) {
        return QStringLiteral("'%1' is not a valid integer value.").arg(text);
    };
    const auto invalidFor = [](const char* field) {
        return [field](const QString&) {
            // Ends in a quote mark: the error box adds no full stop.
            return QStringLiteral("Invalid value for field '%1'").arg(QLatin1StringView(field));
        };
    };
    const struct {
        const char* name;
        std::function<void()> open; // shows the window and fills its other boxes soundly
        std::function<QWidget*()> box;
        std::function<QWidget*()> button;
        std::function<QString(const QString& text)> message;
    } numberBoxes[] = {
        {"student number",
         [] {
             Press(Form1->Button1);
             for (vcl::TEdit* edit : {Form2->Edit2, Form2->Edit3, Form2->Edit4, Form2->Edit5})
                 edit->SetText(QStringLiteral("1400"));
         },
         [] { return Form2->Edit1; }, [] { return Form2->Button2; }, notAnInteger},
        {"year of entry",
         [] {
             Press(Form1->Button1);
             for (vcl::TEdit* edit : {Form2->Edit1, Form2->Edit2, Form2->Edit3, Form2->Edit5})
                 edit->SetText(QStringLiteral("9600001"));
         },
         [] { return Form2->Edit4; }, [] { return Form2->Button2; }, invalidFor("entered")},
        {"birth-certificate number",
         [] {
             Press(Form1->Button1);
             for (vcl::TEdit* edit : {Form2->Edit1, Form2->Edit2, Form2->Edit3, Form2->Edit4})
                 edit->SetText(QStringLiteral("9600001"));
         },
         [] { return Form2->Edit5; }, [] { return Form2->Button2; }, invalidFor("nidnumber")},
        {"course code",
         [] {
             Press(Form1->Button2);
             Form3->Edit2->SetText(QStringLiteral("آمار"));
             Form3->Edit3->SetText(QStringLiteral("3"));
         },
         [] { return Form3->Edit1; }, [] { return Form3->Button2; }, notAnInteger},
        {"units",
         [] {
             Press(Form1->Button2);
             Form3->Edit1->SetText(QStringLiteral("9600001"));
             Form3->Edit2->SetText(QStringLiteral("آمار"));
         },
         [] { return Form3->Edit3; }, [] { return Form3->Button2; }, invalidFor("vahed")},
        {"unit total",
         [] {
             Press(Form1->Button3);
             Form4->ComboBox3->SetText(QStringLiteral("رياضي عمومي"));
         },
         [] { return Form4->Edit1; }, [] { return Form4->SpeedButton1; }, notAnInteger},
    };
    const auto files = Files();
    EXPECT_EQ(Start([&] {
                  for (const auto& number : numberBoxes)
                      for (const BadText& bad : BadTexts)
                          for (const Way way : Ways) {
                              SCOPED_TRACE(std::string(number.name) + ", " + bad.name + ", " +
                                           Name(way));
                              number.open();
                              Enter(number.box(), bad.text, way);
                              const QString text = BoxText(number.box());
                              boxes.Clear();
                              Press(number.button());
                              ASSERT_EQ(boxes.Boxes().size(), 1u)
                                  << boxes.Texts().join(u'|').toStdString();
                              EXPECT_EQ(boxes.Boxes()[0].kind, Box::Error);
                              EXPECT_EQ(boxes.Boxes()[0].text, number.message(text));
                              EXPECT_TRUE(number.box()->window()->isVisible());
                              EXPECT_EQ(BoxText(number.box()), text);
                              EXPECT_EQ(Files(), files);
                          }
              }),
              0);
}

// After bad text, typing the first letter of an entry still completes to it, and the last-name
// box still loads the first names that go with it.
TEST_F(BadInput, ComboBoxesStillCompleteAfterIt) {
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<vcl::TComboBox*()> box;
        QString letter;
        QString entry;
        std::function<QStringList()> firstNames; // the first-name list afterwards, if it follows
    } combos[] = {
        {"unit selection, last name", [] { Press(Form1->Button3); },
         [] { return Form4->ComboBox1; }, QStringLiteral("ر"), QStringLiteral("رضايي"),
         [] { return Form4->ComboBox2->Items(); }},
        {"unit selection, first name",
         [] {
             Press(Form1->Button3);
             Enter(Form4->ComboBox1, QStringLiteral("ر"), Way::Typed);
         },
         [] { return Form4->ComboBox2; },
         QStringLiteral("ع"),
         QStringLiteral("علي"),
         {}},
        {"unit selection, course",
         [] { Press(Form1->Button3); },
         [] { return Form4->ComboBox3; },
         QStringLiteral("ر"),
         QStringLiteral("رياضي عمومي"),
         {}},
        {"report, last name", [] { Press(Form1->Button5); }, [] { return Form5->ComboBox1; },
         QStringLiteral("ا"), QStringLiteral("احمدي"), [] { return Form5->ComboBox2->Items(); }},
        {"report, first name",
         [] {
             Press(Form1->Button5);
             Enter(Form5->ComboBox1, QStringLiteral("ا"), Way::Typed);
         },
         [] { return Form5->ComboBox2; },
         QStringLiteral("م"),
         QStringLiteral("مريم"),
         {}},
    };
    EXPECT_EQ(Start([&] {
                  for (const auto& combo : combos)
                      for (const BadText& bad : BadTexts)
                          for (const Way way : Ways) {
                              SCOPED_TRACE(std::string(combo.name) + ", " + bad.name + ", " +
                                           Name(way));
                              combo.open();
                              boxes.Clear();
                              Enter(combo.box(), bad.text, way);
                              EXPECT_FALSE(HasLoneSurrogate(combo.box()->Text()));
                              if (combo.firstNames) {
                                  EXPECT_EQ(combo.firstNames(), QStringList())
                                      << "no student has that last name";
                              }
                              Enter(combo.box(), combo.letter, Way::Typed);
                              EXPECT_EQ(combo.box()->Text(), combo.entry);
                              if (combo.firstNames) {
                                  EXPECT_EQ(combo.firstNames().size(), 1);
                              }
                              EXPECT_TRUE(boxes.Boxes().empty())
                                  << boxes.Texts().join(u'|').toStdString();
                          }
              }),
              0);
}

} // namespace
