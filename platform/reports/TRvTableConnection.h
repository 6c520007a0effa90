#pragma once

#include "reports/ReportData.h"

#include <QString>

namespace db {
class TTable;
}

namespace reports {

enum class TRuntimeVisibility { rtNone, rtDeveloper, rtEndUser };

// Serves one table to reports under the component's name: every field as a column, every row
// from first to last. It is in the engine's list of connections for as long as it exists.
class TRvTableConnection {
public:
    explicit TRvTableConnection(QString name, db::TTable* table = nullptr);
    ~TRvTableConnection();
    TRvTableConnection(const TRvTableConnection&) = delete;
    TRvTableConnection& operator=(const TRvTableConnection&) = delete;

    const QString& Name() const { return name_; }
    db::TTable* Table() const { return table_; }
    void SetTable(db::TTable* table) { table_ = table; }
    // Only a report designer beside the program looks at this; the run ignores it.
    TRuntimeVisibility RuntimeVisibility() const { return visibility_; }
    void SetRuntimeVisibility(TRuntimeVisibility visibility) { visibility_ = visibility; }

    // Reads the whole table. A closed table is opened and closed again; an open one is read
    // through a cursor of its own, so the component keeps its position and state.
    ReportData Read() const;

private:
    QString name_;
    db::TTable* table_;
    TRuntimeVisibility visibility_ = TRuntimeVisibility::rtDeveloper;
};

} // namespace reports
