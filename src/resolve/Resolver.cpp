#include "resolve/Resolver.h"

#include "resolve/LastMemory.h"
#include "resolve/NumberRules.h"

#include <utility>

Resolver::Resolver(ResolverTargets &targets, LastMemory &memory, std::function<QDate()> today)
    : targets_(targets), memory_(memory), today_(std::move(today))
{
}

void Resolver::Zpracuj(const QString &obsahRef)
{
    // A private copy: callers pass PosledniCislo by reference, and a nested activation inside
    // ZavriNahled or the input box may change it while this call still needs the old text.
    const QString obsah = obsahRef;
    const ResolverSettings settings = targets_.readSettings();

    const qsizetype length = obsah.size();
    const bool accepted = (length == 8 || length == 10) && JeCislo(obsah);
    if (!accepted) {
        if (settings.inputBox) {
            memory_.setPosledniVstup(obsah);
            if (const std::optional<QString> typed = targets_.inputBox(obsah))
                Zpracuj(*typed);
        } else {
            memory_.forget();
        }
        return;
    }

    targets_.ZavriNahled();

    if (length == 8) {
        if (!settings.card && !settings.contract)
            return;
        // OverIco runs even when only the contract switch is on: its conversion error is wanted.
        if (JeCislo(obsah) && OverIco(obsah) && settings.card) {
            targets_.showCompanyCard(obsah);
            memory_.shown(obsah);
        } else if (settings.contract) {
            targets_.Smlouva(obsah);
        }
        return;
    }

    if (obsah.startsWith(QLatin1String("11")) || obsah.startsWith(QLatin1String("12"))) {
        if (settings.order)
            targets_.orderLookup(obsah, settings.displayMode);
        return;
    }
    if (!settings.invoice)
        return;
    const bool fourDigitYears = targets_.yearFormat() == 1;
    if (yearRuleHolds(obsah, fourDigitYears, today_()))
        targets_.invoiceLookup(obsah, settings.displayMode);
}
