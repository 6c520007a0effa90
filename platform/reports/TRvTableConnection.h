#pragma once

#include "reports/ReportData.h"

#include <QString>

namespace db {
class TTable;
}

namespace reports {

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

    // Reads the whole table. A closed table is opened and closed again; an open one is read
    // through a cursor of its own, so the component keeps its position and state.
    ReportData Read() const;

private:
    QString name_;
    db::TTable* table_;
};

} // namespace reports
