#pragma once

#include <QString>
#include <vector>

class PartnerRows;

// Which partners the search lists for a phrase (ZQuery1FilterRecord): every one while the phrase
// is empty; otherwise those whose display text contains the phrase, both upper-cased, the phrase
// untrimmed. A NULL display text is the empty text, so any phrase hides it.
namespace PartnerFilter {

// The case rule for texts and phrases alike: Unicode upper-casing, which for Czech is what the
// Czech locale does (č -> Č, ů -> Ů, ß -> SS), without depending on the user's locale.
QString upper(const QString &text);

// The rule for one row.
bool listed(const QString &nazev, const QString &phrase);

// The rule over a whole list in one pass: the listed rows, in order.
std::vector<int> listedRows(const PartnerRows &rows, const QString &phrase);

} // namespace PartnerFilter
