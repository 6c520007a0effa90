/*
 * Gives a form the accessible role of a window; TForm's constructor calls Install.
 */
#include "vcl/TFormAccessible.h"

#include "vcl/InstallAccessible.h"
#include "vcl/TForm.h"

namespace vcl {

TFormAccessible::TFormAccessible(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

void TFormAccessible::Install() {
    InstallAccessible<TForm, TFormAccessible>();
}

} // namespace vcl
