#pragma once

#include "vcl/TControlProps.h"
#include "vcl/TObject.h"

#include <QPushButton>

namespace vcl {

class TForm;

// A push button. The operator's click reaches OnClick through the application's dispatch, which
// shows an escaping error in the error box; Click() from code runs OnClick directly. A focused
// button is its window's active button: Enter or Return without Shift, Ctrl or Alt presses it at
// once, as Space does on its release.
class TButton : public QPushButton {
    Q_OBJECT

public:
    TButton(TForm* owner, const TControlProps& props);

    TNotifyEvent OnClick;

    // The program's own click: runs the handler without catching, so an error ends the caller too.
    void Click();

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vcl
