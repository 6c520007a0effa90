#pragma once

#include <QAccessibleWidget>

namespace vcl {

class TForm;

// What a screen reader is told of a TForm: a window, named by its caption. Qt gives a plain
// top-level widget the role of a client area, which the desktop's bridge reports as a filler, so
// a screen reader would not announce it as a window.
class TFormAccessible : public QAccessibleWidget {
public:
    explicit TFormAccessible(TForm* form);

    // Makes Qt give every TForm this interface; once per program is enough.
    static void Install();
};

} // namespace vcl
