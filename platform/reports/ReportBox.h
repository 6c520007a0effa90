#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace reports {

// The report engine's own boxes: Persian sentences laid out as right-to-left paragraphs whatever
// their first letter (a message may well begin with a path), with Persian buttons and the
// application's title as caption, through the application's dialog service. (The program's
// message box keeps its own left-to-right order.) A name or path inside a sentence goes in
// through ValueText::Isolated so that it reads as typed.
class ReportBox {
public:
    static constexpr const char* kObjectName = "RvBox";

    static void Error(const QString& text, QWidget* parent);
    // A word that is no error: the run went through, but the operator should know something.
    static void Inform(const QString& text, QWidget* parent);
    // A yes-or-no question, no by default; true for yes.
    static bool Ask(const QString& text, QWidget* parent);

    // Runs one step of a report window that the operator set going; an error it raises is told
    // in the engine's error box, and the window goes on.
    static void Run(const std::function<void()>& step, QWidget* parent);

    // The text as a box shows it: every line opens with a right-to-left mark, so that each is a
    // right-to-left paragraph even when its first letter is Latin, and the last sentence ends in
    // one full stop (none added where it has its own end).
    static QString Paragraphs(const QString& text);
};

} // namespace reports
