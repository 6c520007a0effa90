#include "vcl/TEdit.h"

#include "vcl/SurrogateValidator.h"
#include "vcl/TForm.h"

#include <limits>

namespace vcl {

TEdit::TEdit(TForm* owner, const TControlProps& props) : QLineEdit(props.caption, owner) {
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new SurrogateValidator(this));
    owner->AddControl(*this, props);
}

} // namespace vcl
