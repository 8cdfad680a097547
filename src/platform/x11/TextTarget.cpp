#include "platform/x11/TextTarget.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

std::optional<TextTarget::Kind> TextTarget::choose(std::span<const std::uint32_t, kNames.size()> atoms,
                                                   std::span<const std::uint32_t> offered)
{
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (atoms[i] != 0 && std::find(offered.begin(), offered.end(), atoms[i]) != offered.end())
            return static_cast<Kind>(i);
    return std::nullopt;
}

namespace {

// A file list read as text: one address a line, shown as a user reads it (QMimeData::text()).
QString urlListText(const QByteArray &bytes)
{
    QString text;
    int count = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray url = line.trimmed();
        if (url.isEmpty())
            continue;
        text += QUrl::fromEncoded(url).toDisplayString() + QLatin1Char('\n');
        ++count;
    }
    if (count == 1)
        text.chop(1);
    return text;
}

}   // namespace

std::u16string TextTarget::decode(Kind kind, QByteArray bytes, bool utf8Typed)
{
    // No charset named: a byte-order mark tells UTF-16 or UTF-32, whose zero bytes are text.
    const QStringConverter::Encoding plain =
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    // Some owners end an 8-bit text with a zero, as C strings do.
    if (bytes.endsWith('\0') && (kind != Kind::Plain || plain == QStringConverter::Utf8))
        bytes.chop(1);
    QString text;
    switch (kind) {
    case Kind::Utf8String:
    case Kind::PlainUtf8: text = QString::fromUtf8(bytes); break;
    case Kind::String: text = QString::fromLatin1(bytes); break;
    case Kind::Text: text = utf8Typed ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes); break;
    case Kind::Plain: text = QStringDecoder(plain).decode(bytes); break;
    case Kind::UriList: text = urlListText(bytes); break;
    }
    return text.toStdU16String();
}
