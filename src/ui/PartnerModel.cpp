/*
 * Serves a one-column table from the fetched rows, using a list of row numbers only while a phrase
 * filters. load() and setFiltered() change the inputs and call refilter() within a model reset.
 * Reads by listed row then go through fetchedRow() to reach the stored row.
 */
#include "ui/PartnerModel.h"

#include "ui/PartnerFilter.h"

#include <utility>

PartnerModel::PartnerModel(QObject *parent) : QAbstractTableModel(parent)
{}

void PartnerModel::load(PartnerRows rows, const QString &phrase)
{
    beginResetModel();
    rows_ = std::move(rows);
    phrase_ = phrase;
    refilter();
    endResetModel();
}

void PartnerModel::setFiltered(bool on, const QString &phrase)
{
    beginResetModel();
    filtered_ = on;
    phrase_ = phrase;
    refilter();
    endResetModel();
}

// The filter switch and phrase stay, so the next load() still filters if filtering was on.
void PartnerModel::clear()
{
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    listed_.clear();
    allListed_ = true;
    endResetModel();
}

// Call it only inside a model reset, since it changes what rowCount() returns.
void PartnerModel::refilter()
{
    allListed_ = !filtered_ || phrase_.isEmpty();
    listed_.clear();
    if (!allListed_)
        listed_ = PartnerFilter::listedRows(rows_, phrase_);
}

int PartnerModel::fetchedRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    // With fetched rows 2 and 5 listed, row 1 gives 5; unfiltered, row 1 gives 1.
    return allListed_ ? row : listed_[std::size_t(row)];
}

QString PartnerModel::ico(int row) const
{
    return rows_.ico(fetchedRow(row));
}

QString PartnerModel::nazev(int row) const
{
    return rows_.nazev(fetchedRow(row));
}

int PartnerModel::find(const QString &ico, const QString &nazev) const
{
    // Converted once here, not again for each row compared.
    const QByteArray icoUtf8 = ico.toUtf8();
    const QByteArray nazevUtf8 = nazev.toUtf8();
    const int count = rowCount();
    for (int row = 0; row < count; ++row)
        if (rows_.holds(fetchedRow(row), icoUtf8, nazevUtf8))
            return row;
    return -1;
}

int PartnerModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return allListed_ ? rows_.size() : int(listed_.size());
}

int PartnerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant PartnerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return nazev(index.row());
    return {};
}
