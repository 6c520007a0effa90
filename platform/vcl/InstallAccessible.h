#pragma once

#include <QAccessible>
#include <QLatin1String>
#include <QObject>
#include <QString>

namespace vcl {

// Makes Qt give every widget of the class Widget the accessibility interface Interface (made from
// the widget), in place of the one Qt would give its base class. Once per program is enough; a
// later call does nothing.
template <class Widget, class Interface> void InstallAccessible() {
    static const bool installed =
        (QAccessible::installFactory(
             [](const QString& className, QObject* object) -> QAccessibleInterface* {
                 if (className == QLatin1String(Widget::staticMetaObject.className()) &&
                     object->isWidgetType())
                     return new Interface(static_cast<Widget*>(object));
                 return nullptr;
             }),
         true);
    (void)installed;
}

} // namespace vcl
