#pragma once

namespace vcl {

// The reading order that a window description gives a form.
enum class TBiDiMode { bdLeftToRight, bdRightToLeft };

} // namespace vcl
