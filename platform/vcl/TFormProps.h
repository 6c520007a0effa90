#pragma once

#include "vcl/TBiDiMode.h"
#include "vcl/TColor.h"
#include "vcl/TFont.h"

#include <QRect>
#include <QString>
#include <utility>

namespace vcl {

// The stored description of a window: its instance name, caption, outer bounds on the screen
// (frame included), background colour, font and reading order. Written as a chain like
// TControlProps.
struct TFormProps {
    QString name;
    QString caption;
    QRect bounds;
    TColor color = TColor::clBtnFace;
    TFont font = TFont::WindowFont();
    TBiDiMode biDiMode = TBiDiMode::bdRightToLeft;

    explicit TFormProps(QString formName) : name(std::move(formName)) {}
    TFormProps& Caption(QString text) {
        caption = std::move(text);
        return *this;
    }
    TFormProps& Bounds(int left, int top, int width, int height) {
        bounds = QRect(left, top, width, height);
        return *this;
    }
    TFormProps& Color(TColor background) {
        color = background;
        return *this;
    }
    TFormProps& Font(const TFont& windowFont) {
        font = windowFont;
        return *this;
    }
};

} // namespace vcl
