#pragma once

#include "vcl/TControlProps.h"

#include <QLineEdit>

namespace vcl {

class TForm;

// A single-line edit box with no length limit, whose text never holds a lone surrogate.
class TEdit : public QLineEdit {
    Q_OBJECT

public:
    TEdit(TForm* owner, const TControlProps& props);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }
    void Clear() { clear(); }
};

} // namespace vcl
