#pragma once

#include "ui/PartnerRows.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

// The partner list behind the search dialog's grid: the rows of the list query (columns `ico`
// and `nazev`), filtered by the phrase while filtering is on. One column, `nazev`.
//
// The rows are fetched elsewhere (on the thread of the dialog's work) and handed over whole.
// Every change of rows or filter is one model reset, so the grid is repainted once for it.
class PartnerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PartnerModel(QObject *parent = nullptr);

    // Lists these rows instead of the ones before, under the filter with this phrase, as one
    // reset.
    void load(PartnerRows rows, const QString &phrase);
    // Filtering on or off, with the phrase to filter by.
    void setFiltered(bool on, const QString &phrase);
    void clear();

    bool filtered() const { return filtered_; }
    const QString &phrase() const { return phrase_; }
    // All fetched rows, listed or not.
    int fetchedCount() const { return rows_.size(); }
    // The room of the fetched rows, for the next fetch.
    PartnerRows::Room room() const { return rows_.room(); }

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
    bool filtered_ = false;
    QString phrase_;
    // The listed rows while a filter applies; all rows are listed when allListed_.
    std::vector<int> listed_;
    bool allListed_ = true;
};
