#pragma once

#include "vcl/TFont.h"

#include <QRect>
#include <QString>
#include <optional>
#include <utility>

namespace vcl {

// The stored description of one control: its name in its window, caption, bounds inside the
// window's client area, font (none: the window's), tab order (-1: takes no part in it) and, for
// lists, the height of one line. Written as a chain, in the manner of a form description:
//   TControlProps("Button1").Caption("...").Bounds(8, 176, 60, 26).Font(f).TabOrder(0)
struct TControlProps {
    QString name;
    QString caption;
    QRect bounds;
    std::optional<TFont> font;
    int tabOrder = -1;
    int itemHeight = 0;

    explicit TControlProps(QString controlName) : name(std::move(controlName)) {}
    TControlProps& Caption(QString text) {
        caption = std::move(text);
        return *this;
    }
    TControlProps& Bounds(int left, int top, int width, int height) {
        bounds = QRect(left, top, width, height);
        return *this;
    }
    TControlProps& Font(const TFont& controlFont) {
        font = controlFont;
        return *this;
    }
    TControlProps& TabOrder(int order) {
        tabOrder = order;
        return *this;
    }
    TControlProps& ItemHeight(int pixels) {
        itemHeight = pixels;
        return *this;
    }
};

} // namespace vcl
