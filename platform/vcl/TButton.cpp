#include "vcl/TButton.h"

#include "vcl/TApplication.h"
#include "vcl/TForm.h"

namespace vcl {

TButton::TButton(TForm* owner, const TControlProps& props) : QPushButton(props.caption, owner) {
    owner->AddControl(*this, props);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { DispatchInput([this] { Click(); }); });
}

void TButton::Click() {
    if (OnClick)
        OnClick(this);
}

} // namespace vcl
