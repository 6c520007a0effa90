#pragma once

#include <QAccessibleWidget>

namespace vcl {

class TComboBox;

// What a screen reader is told of a TComboBox: what Qt tells of its own combo boxes (the list and
// the edit field as children, the text as the value, opening the list as the action), except for
// the name. Qt names a filled box on this desktop by its text, so a box holding «کریمی» would be
// announced as «کریمی» instead of by its label; here the name stays the label's.
class TComboBoxAccessible : public QAccessibleWidget {
public:
    explicit TComboBoxAccessible(TComboBox* box);

    // Makes Qt give every TComboBox this interface; once per program is enough.
    static void Install();

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QStringList actionNames() const override;
    QString localizedActionDescription(const QString& actionName) const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    TComboBox* Box() const;
};

} // namespace vcl
