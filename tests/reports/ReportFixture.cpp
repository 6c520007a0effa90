#include "reports/ReportFixture.h"

#include "reports/ReportBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace reportstest {

QString Fa(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString CopyDefaultProject(const testsupport::TempFolder& folder) {
    const QString project = folder.File(QStringLiteral("rav1.rav"));
    // QFile::copy does not overwrite, so a rav1.rav that a test has altered must go first or it
    // would stay in place.
    QFile::remove(project);
    QFile::copy(QStringLiteral(UNITSEL_DEFAULT_PROJECT), project);
    return project;
}

std::function<int(QDialog&)> AnswerOptions(std::function<void(reports::TRvOutputDialog&)> setup) {
    return [setup = std::move(setup)](QDialog& dialog) {
        auto* options = qobject_cast<reports::TRvOutputDialog*>(&dialog);
        if (options == nullptr) {
            return int(QDialog::Rejected);
        }
        setup(*options);
        return int(QDialog::Accepted);
    };
}

std::function<int(QDialog&)> ChooseFile(const QString& pdf) {
    return AnswerOptions([pdf](reports::TRvOutputDialog& options) {
        options.SetDestination(reports::TReportDest::rdFile);
        options.SetFileName(pdf);
    });
}

std::function<int(QDialog&)> ChoosePrinter(const QString& printer) {
    return AnswerOptions([printer](reports::TRvOutputDialog& options) {
        options.SetDestination(reports::TReportDest::rdPrinter);
        options.findChild<QComboBox*>(QStringLiteral("PrinterBox"))->setCurrentText(printer);
    });
}

std::function<int(QDialog&)> RecordingBoxes(std::function<int(QDialog&)> answer,
                                            QStringList& texts) {
    // The list is held by reference and must outlive the returned function; the wrapped answer is
    // moved in.
    return [answer = std::move(answer), &texts](QDialog& dialog) {
        if (dialog.objectName() != QLatin1String(reports::ReportBox::kObjectName)) {
            return answer(dialog);
        }
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        EXPECT_NE(box, nullptr);
        EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
        // If the cast fails, the text is empty and splits into one empty line, which fails the
        // mark check below as well.
        const QString text = box != nullptr ? box->text() : QString();
        for (const QString& line : text.split(u'\n')) {
            // The paragraph's direction is its first strong character's.
            EXPECT_TRUE(line.startsWith(QChar(0x200F))) << line.toStdString();
        }
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            for (const QChar c : button->text()) {
                // Only ASCII letters fail, so a caption such as "OK" is refused while digits and
                // signs pass.
                EXPECT_FALSE(c.isLetter() && c.unicode() < 0x80) << button->text().toStdString();
            }
        }
        texts << QString(text).remove(QChar(0x200F));
        return int(QMessageBox::Ok);
    };
}

QStringList PdfFiles(const testsupport::TempFolder& folder) {
    return QDir(folder.Path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

StatusCancel::StatusCancel(QString when) : when_(std::move(when)) {
    timer_.setInterval(0);
    // The captured pointer stays valid because the timer is a member and stops with its object.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
}

void StatusCancel::Look() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != u"RvStatusWindow" || !window->isVisible()) {
            continue;
        }
        const QString status = window->findChild<QLabel*>(QStringLiteral("StatusLabel"))->text();
        // A filled pressedAt_ doubles as the flag that the click is done; later looks only refresh
        // lastSeen_.
        if (!pressedAt_.isEmpty()) {
            lastSeen_ = status;
        } else if (status.startsWith(when_)) {
            // Stored before the click, which may change the label.
            pressedAt_ = status;
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CancelButton")),
                              Qt::LeftButton);
            // Read again at once, since the window may be hidden by the next look.
            lastSeen_ = window->findChild<QLabel*>(QStringLiteral("StatusLabel"))->text();
        }
    }
}

} // namespace reportstest
