#pragma once

#include "vcl/TControlProps.h"

#include <QListWidget>
#include <QStringList>

namespace vcl {

class TForm;

// An unsorted list of lines, one selectable at a time.
class TListBox : public QListWidget {
    Q_OBJECT

public:
    TListBox(TForm* owner, const TControlProps& props);

    void AddItem(const QString& line);
    void Clear() { clear(); }
    int ItemCount() const { return count(); }
    QString Item(int index) const;
    QStringList Items() const;

private:
    int itemHeight_ = 0;
};

} // namespace vcl
