#pragma once

#include "vcl/TControlProps.h"
#include "vcl/TObject.h"

#include <QToolButton>

namespace vcl {

class TForm;

// A button that never takes the focus: a click leaves the focus where it was.
class TSpeedButton : public QToolButton {
    Q_OBJECT

public:
    TSpeedButton(TForm* owner, const TControlProps& props);

    TNotifyEvent OnClick;

    // The program's own click: runs the handler without catching.
    void Click();

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};

} // namespace vcl
