#pragma once

namespace reports {

// Where a run's pages go.
enum class TReportDest { rdPrinter, rdPreview, rdFile };

} // namespace reports
