/*
 * Records the last number and input, updating the fields before the optional callback runs, so a
 * handler already reads the new values.
 */
#include "resolve/LastMemory.h"

void LastMemory::shown(const QString &number)
{
    lastNumber_ = number;
    entry(QStringLiteral("poslední: ") + number, true);
}

void LastMemory::miss(const QString &number)
{
    // Assigned before the clear, so a caller may pass lastNumber() itself.
    lastInput_ = number;
    lastNumber_.clear();
    entry(QStringLiteral("poslední:"), false);
}

void LastMemory::forget()
{
    lastNumber_.clear();
    entry(QStringLiteral("poslední:"), false);
}

void LastMemory::entry(const QString &caption, bool enabled)
{
    if (onEntryChanged)
        onEntryChanged(caption, enabled);
}
