#include "ClientText.h"

#include "core/Cp1250.h"

#include <QStringDecoder>
#include <cstring>

QString clientText(const char *bytes)
{
    if (!bytes)
        return {};
    const QByteArrayView view(bytes, qsizetype(std::strlen(bytes)));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return Cp1250::decode(view.data(), view.size());
}
