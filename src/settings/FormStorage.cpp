/*
 * Reads and writes single settings keys through an IniFile built anew from the provider's path at
 * each call.
 */
#include "FormStorage.h"

#include "IniFile.h"
#include "IniInteger.h"

FormStorage::FormStorage(std::function<QString()> pathProvider, QString defaultSection)
    : pathProvider_(std::move(pathProvider)), defaultSection_(std::move(defaultSection))
{
}

QString FormStorage::ReadString(const QString &ident, const QString &defaultValue) const
{
    return IniFile(pathProvider_()).read(currentSection(), ident).value_or(defaultValue);
}

int FormStorage::ReadInteger(const QString &ident, int defaultValue) const
{
    const std::optional<QString> text = IniFile(pathProvider_()).read(currentSection(), ident);
    if (!text)
        return defaultValue;
    // Text that is no integer falls back just as a missing key does: a stored "abc" with default 5
    // gives 5.
    return IniInteger::parse(*text).value_or(defaultValue);
}

void FormStorage::WriteInteger(const QString &ident, int value)
{
    IniFile(pathProvider_()).write(currentSection(), ident, QString::number(value));
}
