#pragma once

#include <QString>

class QWidget;

namespace reports {

// The report engine's own boxes: Persian sentences laid out as right-to-left paragraphs, with
// the application's title as caption, through the application's dialog service. (The program's
// message box keeps its own left-to-right order.) A name or path inside a sentence goes in
// through ValueText::Isolated so that it reads as typed.
class ReportBox {
public:
    static constexpr const char* kObjectName = "RvBox";

    static void Error(const QString& text, QWidget* parent);
    // A yes-or-no question, no by default; true for yes.
    static bool Ask(const QString& text, QWidget* parent);
};

} // namespace reports
