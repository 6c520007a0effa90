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

protected:
    void changeEvent(QEvent* event) override;

private:
    void AdjustBounds();
};

} // namespace vcl
