#pragma once

#include "resolve/Routing.h"
#include "ui/PartnerRows.h"

#include <QString>

class DbConnection;
class DbQuery;

// The partner list as the search fetches it, on the thread of a piece of work: the list
// statement on a connection routed to the planned company, and the rows read into a
// PartnerRows that the interface thread then takes over whole.
class PartnerListFetch {
public:
    // The list statement, sent exactly so.
    static const QString kListSql;

    // Reads the list into `rows`, sized for `expected` (the list shown until now) so that a list
    // fetched again does not copy on growing. A disconnected connection is routed first; a live
    // one, left routed by an earlier fetch of the same opening, is taken up as it is. False when
    // the directory has no row for the company; the rows are then empty. Errors (server, login,
    // statement) throw.
    static bool run(const Routing::Plan &plan, DbConnection &connection, const PartnerRows::Room &expected,
                    PartnerRows &rows);

    // Reads an open query's rows (columns `ico` and `nazev`) to the end.
    static void read(DbQuery &query, PartnerRows &rows);
};
