#include "resolve/LastMemory.h"

void LastMemory::shown(const QString &number)
{
    posledniCislo_ = number;
    entry(QStringLiteral("poslední: ") + number, true);
}

void LastMemory::miss(const QString &number)
{
    posledniVstup_ = number;
    posledniCislo_.clear();
    entry(QStringLiteral("poslední:"), false);
}

void LastMemory::forget()
{
    posledniCislo_.clear();
    entry(QStringLiteral("poslední:"), false);
}

void LastMemory::entry(const QString &caption, bool enabled)
{
    if (onEntryChanged)
        onEntryChanged(caption, enabled);
}
