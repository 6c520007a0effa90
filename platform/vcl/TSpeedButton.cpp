/*
 * A text button that stays out of the focus chain; a user's click reaches OnClick through
 * DispatchInput, while a direct call of Click() runs the handler straight.
 */
#include "vcl/TSpeedButton.h"

#include "vcl/TApplication.h"
#include "vcl/TForm.h"

namespace vcl {

TSpeedButton::TSpeedButton(TForm* owner, const TControlProps& props) : QToolButton(owner) {
    setText(props.caption);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus);
    owner->AddControl(*this, props);
    connect(this, &QToolButton::clicked, this, [this] { DispatchInput([this] { Click(); }); });
}

void TSpeedButton::Click() {
    if (OnClick)
        OnClick(this);
}

} // namespace vcl
