/*
 * Shapes the title and the box text by plain string rules, keeping no state.
 */
#include "ErrorText.h"

namespace ErrorText {

QString applicationTitle(const QString &executableFileName)
{
    QString name = executableFileName;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString boxText(const QString &message)
{
    // Compares code units: "failed" gains a full stop, while "done!" stays, since "!" sorts below
    // ".".
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

}   // namespace ErrorText
