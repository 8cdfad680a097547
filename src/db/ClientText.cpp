/*
 * Decodes up to the terminating zero; null gives an empty string.
 */
#include "ClientText.h"

#include "core/Cp1250.h"

#include <cstring>

QString clientText(const char *bytes)
{
    return bytes ? Cp1250::decode(bytes, qsizetype(std::strlen(bytes))) : QString();
}
