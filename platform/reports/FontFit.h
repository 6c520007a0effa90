#pragma once

class QLineEdit;
class QWidget;

namespace reports {

// Room in a dialog measured in its font, not in pixels: with a large desktop font the style's
// fixed margins leave texts touching the edges of their buttons and boxes, and a box sized in
// pixels cuts what it holds.
class FontFit {
public:
    // Every push button of the dialog gets half a line's height of room on each side of its
    // caption (and icon), and each layout margins and spacing of at least a third of a line.
    static void Apply(QWidget& dialog);
    // The edit is wide enough for the whole of its text, within two thirds of the screen, and
    // never narrower than twenty characters.
    static void FitText(QLineEdit& edit);
};

} // namespace reports
