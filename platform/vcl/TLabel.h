#pragma once

#include "vcl/TControlProps.h"

#include <QLabel>

namespace vcl {

class TForm;

// A caption that sizes itself to its text. In right-to-left reading order the right edge stays
// where the description put it and the label grows or shrinks to the left.
class TLabel : public QLabel {
    Q_OBJECT

public:
    TLabel(TForm* owner, const TControlProps& props);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    // The control that this label names, the box beside it. A screen reader
    // announces the control by the caption, without the blanks and the colon around it, and
    // finds the label through the accessible label relation.
    void SetFocusControl(QWidget* control);
    QWidget* FocusControl() const { return buddy(); }

    // " نام خانوادگي : " -> "نام خانوادگي".
    static QString AccessibleNameOf(const QString& caption);

protected:
    void changeEvent(QEvent* event) override;

private:
    void AdjustBounds();
    void NameFocusControl();
};

} // namespace vcl
