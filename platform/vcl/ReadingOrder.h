#pragma once

class QLineEdit;

namespace vcl {

// An edit field otherwise takes each text's paragraph direction from its first letter, so that in
// a right-to-left window a number or a Latin name would stand at the left edge while Persian stands
// at the right. Every text of a field follows its window's reading order instead.
class ReadingOrder {
public:
    // Sets the field's paragraph direction to its own layout direction, taken from its window.
    static void Apply(QLineEdit& edit);
};

} // namespace vcl
