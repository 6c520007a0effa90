#pragma once

#include <QList>
#include <QString>

namespace reports {

class TRvTableConnection;

// The report engine's list of connections. A connection enters itself when it is made and leaves
// when it is destroyed; a report's data view finds it by name, letter case ignored.
class ConnectionList {
public:
    static void Add(TRvTableConnection* connection);
    static void Remove(TRvTableConnection* connection);
    static TRvTableConnection* Find(const QString& name);

private:
    static QList<TRvTableConnection*>& Entries();
};

} // namespace reports
