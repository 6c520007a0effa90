#pragma once

#include <QObject>
#include <functional>

namespace vcl {

// The sender type of every handler: each control is a Qt object, found by its object name.
using TObject = QObject;

// A handler bound to a control's event, given the control that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

} // namespace vcl

namespace vcl {

// Binds a window's handler member to a control's event: Button1->OnClick = Bind(this,
// &TForm1::Button1Click).
template <class Owner> TNotifyEvent Bind(Owner* owner, void (Owner::*handler)(TObject*)) {
    return [owner, handler](TObject* Sender) { (owner->*handler)(Sender); };
}

} // namespace vcl
