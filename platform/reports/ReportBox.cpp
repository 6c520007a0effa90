/*
 * Shows the report engine's messages and questions and turns errors raised by a step into a
 * message. Error, Inform and Ask all go through one helper, which prepares the text, sets the
 * button captions and runs the box through the application's dialog service. Run sits on top of
 * Error.
 */
#include "reports/ReportBox.h"

#include "core/Exception.h"
#include "vcl/TApplication.h"

#include <QMessageBox>
#include <QPushButton>

namespace reports {

namespace {

constexpr QChar kRightToLeftMark = QChar(0x200F);
constexpr QChar kIsolateEnd = QChar(0x2069);

int Show(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
         QWidget* parent) {
    QMessageBox box(icon, vcl::Application->Title(), ReportBox::Paragraphs(text), buttons, parent);
    box.setObjectName(QString::fromLatin1(ReportBox::kObjectName));
    // Plain text keeps a name or path that contains angle brackets from being read as markup.
    box.setTextFormat(Qt::PlainText);
    // Right to left, the box mirrors itself: the icon at the right, the buttons at the left.
    box.setLayoutDirection(Qt::RightToLeft);
    // A button that was not asked for comes back null, so one routine serves both the Ok and the
    // Yes/No boxes.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
        ok->setText(QStringLiteral("تاييد"));
    }
    if (QAbstractButton* yes = box.button(QMessageBox::Yes)) {
        yes->setText(QStringLiteral("بله"));
    }
    if (QAbstractButton* no = box.button(QMessageBox::No)) {
        no->setText(QStringLiteral("خير"));
        box.setDefaultButton(QMessageBox::No);
    }
    return vcl::Application->Dialogs().ExecModal(box);
}

bool EndsSentence(const QString& text) {
    // Closing isolates and spaces are stepped over first, so a full stop just inside an isolated
    // name still counts as the end.
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == kIsolateEnd || text[end - 1].isSpace())) {
        --end;
    }
    if (end == 0) {
        return true;
    }
    const QChar last = text[end - 1];
    return last == u'.' || last == u'!' || last == u'?' || last == QChar(0x061F) || // ؟
           last == QChar(0x2026) || last == u'"';
}

} // namespace

QString ReportBox::Paragraphs(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        // A line that already opens with the mark gets no second one.
        if (!line.startsWith(kRightToLeftMark)) {
            line.prepend(kRightToLeftMark);
        }
    }
    QString shown = lines.join(u'\n');
    if (!EndsSentence(shown)) {
        shown += u'.';
    }
    return shown;
}

void ReportBox::Error(const QString& text, QWidget* parent) {
    Show(QMessageBox::Critical, text, QMessageBox::Ok, parent);
}

void ReportBox::Inform(const QString& text, QWidget* parent) {
    Show(QMessageBox::Information, text, QMessageBox::Ok, parent);
}

bool ReportBox::Ask(const QString& text, QWidget* parent) {
    return Show(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, parent) ==
           QMessageBox::Yes;
}

void ReportBox::Run(const std::function<void()>& step, QWidget* parent) {
    try {
        // Only core::Exception is told here; any other exception passes on to the caller.
        step();
    } catch (const core::Exception& error) {
        Error(error.Message(), parent);
    }
}

} // namespace reports
