/*
 * Builds a text field that starts with the caption as its text, lifts Qt's default length limit
 * and repairs lone surrogates.
 */
#include "vcl/TEdit.h"

#include "vcl/ReadingOrder.h"
#include "vcl/SurrogateValidator.h"
#include "vcl/TForm.h"

#include <limits>

namespace vcl {

TEdit::TEdit(TForm* owner, const TControlProps& props) : QLineEdit(props.caption, owner) {
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new SurrogateValidator(this));
    owner->AddControl(*this, props);
    ReadingOrder::Apply(*this);
}

} // namespace vcl
