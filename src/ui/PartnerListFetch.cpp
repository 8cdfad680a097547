/*
 * Runs the list statement on a connection routed to the company and copies two columns of each row
 * into the caller's store while the server is still sending.
 */
#include "ui/PartnerListFetch.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"

const QString PartnerListFetch::kListSql =
    QStringLiteral("select ico, concat(nazevpodni, \", \", sidlo, \", \",psc, \", \", posta) as nazev from "
                   "adresar order by nazevpodni");

bool PartnerListFetch::run(const Routing::Plan &plan, DbConnection &connection,
                           const PartnerRows::Room &expected, PartnerRows &rows)
{
    // Emptied before anything can fail, so neither a false return nor an exception leaves rows of
    // the previous list.
    rows.clear();
    DbQuery query(connection);
    if (connection.connected())
        connection.joinCurrentWork();
    else if (!Routing::toCompany(plan, connection, query))
        return false;
    // The rows are read as they arrive: the reading overlaps the server's sending.
    query.setSQL(kListSql);
    query.setParams({});
    query.setRowByRow(true);
    query.open();
    rows.reserve(expected);
    read(query, rows);
    return true;
}

void PartnerListFetch::read(DbQuery &query, PartnerRows &rows)
{
    // After open() the query already stands on its first row, so the loop reads before it
    // advances; an empty result must leave here.
    if (!query.isOpen() || query.eof())
        return;
    const int icoColumn = query.fieldIndex("ico");
    const int nazevColumn = query.fieldIndex("nazev");
    do
        rows.append(query.asText(icoColumn), query.asText(nazevColumn));
    while (query.next());
    rows.squeeze();
}
