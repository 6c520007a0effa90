#include "vcl/TFormAccessible.h"

#include "vcl/TForm.h"

namespace vcl {

namespace {

QAccessibleInterface* Make(const QString& className, QObject* object) {
    if (className == QLatin1String(TForm::staticMetaObject.className()) && object->isWidgetType())
        return new TFormAccessible(static_cast<TForm*>(object));
    return nullptr;
}

} // namespace

TFormAccessible::TFormAccessible(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

void TFormAccessible::Install() {
    static const bool installed = (QAccessible::installFactory(&Make), true);
    (void)installed;
}

} // namespace vcl
