/*
 * Keeps one process-wide list of connection pointers it does not own; a lookup walks it in order
 * of entry, so of two connections whose names differ only in letter case the earlier one is found.
 */
#include "reports/ConnectionList.h"

#include "reports/TRvTableConnection.h"

namespace reports {

QList<TRvTableConnection*>& ConnectionList::Entries() {
    // Built on first use, so a connection made during static initialisation already finds the
    // list.
    static QList<TRvTableConnection*> entries; // observers; each connection removes itself
    return entries;
}

void ConnectionList::Add(TRvTableConnection* connection) {
    Entries().append(connection);
}

void ConnectionList::Remove(TRvTableConnection* connection) {
    Entries().removeAll(connection);
}

TRvTableConnection* ConnectionList::Find(const QString& name) {
    for (TRvTableConnection* connection : Entries()) {
        if (connection->Name().compare(name, Qt::CaseInsensitive) == 0) {
            return connection;
        }
    }
    return nullptr;
}

} // namespace reports
