#include "resolve/Resolver.h"

#include "resolve/LastMemory.h"
#include "resolve/NumberRules.h"

#include <utility>

Resolver::Resolver(ResolverTargets &targets, LastMemory &memory, std::function<QDate()> today) :
    targets_(targets), memory_(memory), today_(std::move(today))
{}

void Resolver::process(const QString &textRef)
{
    // A private copy: callers pass lastNumber by reference, and a nested activation inside
    // closePreview or the input box may change it while this call still needs the old text.
    const QString text = textRef;
    const ResolverSettings settings = targets_.readSettings();

    const qsizetype length = text.size();
    const bool accepted = (length == 8 || length == 10) && isInteger(text);
    if (!accepted) {
        if (settings.inputBox) {
            memory_.setLastInput(text);
            if (const std::optional<QString> typed = targets_.inputBox(text))
                process(*typed);
        } else {
            memory_.forget();
        }
        return;
    }

    targets_.closePreview();

    if (length == 8) {
        if (!settings.card && !settings.contract)
            return;
        // isCompanyNumber runs even when only the contract switch is on: its conversion error is wanted.
        if (isInteger(text) && isCompanyNumber(text) && settings.card) {
            targets_.showCompanyCard(text);
            memory_.shown(text);
        } else if (settings.contract) {
            targets_.contractLookup(text);
        }
        return;
    }

    if (text.startsWith(QLatin1String("11")) || text.startsWith(QLatin1String("12"))) {
        if (settings.order)
            targets_.orderLookup(text, settings.displayMode);
        return;
    }
    if (!settings.invoice)
        return;
    const bool fourDigitYears = targets_.yearFormat() == 1;
    if (yearRuleHolds(text, fourDigitYears, today_()))
        targets_.invoiceLookup(text, settings.displayMode);
}
