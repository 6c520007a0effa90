#pragma once

#include "vcl/DialogService.h"

namespace vcl {

// The real boxes: a QMessageBox, left to right whatever the windows' reading order, centred on
// the screen, with one "OK" button; a stop icon for errors, no icon for messages.
class WidgetDialogService : public DialogService {
public:
    void ShowBox(Box kind, const QString& caption, const QString& text) override;
    int ExecModal(QDialog& dialog) override;
};

} // namespace vcl
