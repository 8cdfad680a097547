#pragma once

#include "ui/PartnerRows.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

class DbQuery;

// The partner list behind the search dialog's grid: the rows of the list query (columns `ico`
// and `nazev`), filtered by the phrase while filtering is on. One column, `nazev`.
//
// The rows are held only while the query that gave them is open: a nested activation's routing
// disconnects the shared connection, which closes the query, and the list is then empty
// (dropIfSourceClosed()). Every change of rows or filter is one model reset, so the grid is
// repainted once for it.
class PartnerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PartnerModel(QObject *parent = nullptr);

    // Reads the open query's rows to the end and lists them under the current filter. When
    // reading fails the list is empty and the error goes on.
    void load(DbQuery &query);
    // The same with a new phrase, still as one reset (the refresh after typing).
    void load(DbQuery &query, const QString &phrase);
    // Filtering on or off, with the phrase to filter by.
    void setFiltered(bool on, const QString &phrase);
    void clear();
    // Empties the list when its query has been closed meanwhile; true when it did.
    bool dropIfSourceClosed();

    bool filtered() const { return filtered_; }
    const QString &phrase() const { return phrase_; }
    // All fetched rows, listed or not.
    int fetchedCount() const { return rows_.size(); }

    // For a listed row (empty text for none).
    QString ico(int row) const;
    QString nazev(int row) const;
    // The first listed row with this company number and display text, or -1.
    int find(const QString &ico, const QString &nazev) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void refilter();
    int fetchedRow(int row) const;

    PartnerRows rows_;
    const DbQuery *source_ = nullptr;
    bool filtered_ = false;
    QString phrase_;
    // The listed rows while a filter applies; all rows are listed when allListed_.
    std::vector<int> listed_;
    bool allListed_ = true;
};
