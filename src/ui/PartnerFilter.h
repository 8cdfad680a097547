#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <array>
#include <vector>

class PartnerRows;

// Which partners the search lists for a phrase (ZQuery1FilterRecord): every one while the phrase
// is empty; otherwise those whose display text contains the phrase, both upper-cased, the phrase
// untrimmed. A NULL display text is the empty text, so any phrase hides it.
namespace PartnerFilter {

// The case rule for texts and phrases alike: each character becomes its Unicode upper case, one
// for one, as the system's upper-casing of the original platform does (č -> Č, ů -> Ů; ß stays).
// For Czech this is what the Czech locale gives, without depending on the user's locale.
// The Latin letters of Central European texts come from a table, filled at start-up (before
// main()): looking them up is much of the work of preparing a list.
inline constexpr char32_t kLatinTableEnd = 0x250;
extern const std::array<char16_t, kLatinTableEnd> kLatinUpper;
inline char32_t upperOf(char32_t c)
{
    if (c < 0x80)
        return c - U'a' < 26u ? c - 32 : c;
    if (c < kLatinTableEnd)
        return kLatinUpper[c];
    const char32_t u = QChar::toUpper(c);
    // One for one in UTF-16 units too, so a text and its upper case line up.
    return (u > 0xFFFF) == (c > 0xFFFF) ? u : c;
}
QString upper(QStringView text);

// The rule for one row.
bool listed(const QString &nazev, const QString &phrase);

// The rule over a whole list in one pass: the listed rows, in order.
std::vector<int> listedRows(const PartnerRows &rows, const QString &phrase);

}   // namespace PartnerFilter
