#pragma once

class QLineEdit;

namespace testsupport {

// The operator's choice from an edit field's own context menu: the right click's event opens the
// field's real menu, and a click on the entry chooses it. The entry is named by Qt's own English
// text ("&Paste", "Delete"), which the menu shows in its translation.
void ChooseFromEditMenu(QLineEdit* field, const char* entry);

} // namespace testsupport
