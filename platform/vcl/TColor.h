#pragma once

namespace vcl {

// The system colours that the window descriptions name.
enum class TColor { clBtnFace, clWindow, clWindowText };

} // namespace vcl
