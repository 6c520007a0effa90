#pragma once

#include <QPrinter>

namespace reports {

// What the operator chose for printing; the print loop applies it itself.
struct PrintOptions {
    int copies = 1;
    bool collate = true;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    int fromPage = 0; // 1-based; 0 with toPage 0: every page
    int toPage = 0;
};

} // namespace reports
