#include "platform/wayland/TextMimeType.h"

#include <QByteArray>
#include <array>

namespace {

using Kind = TextTarget::Kind;

// In order of preference: an explicit UTF-8 first; a plain text is UTF-8 unless a byte-order
// mark says otherwise; TEXT carries UTF-8 on Wayland (there is no property type to say so);
// STRING is Latin-1; a file list last, read as QClipboard reads it on X11.
constexpr std::array<Kind, 6> kPreference = {Kind::PlainUtf8, Kind::Utf8String, Kind::Plain,
                                             Kind::Text,      Kind::String,     Kind::UriList};

// "text/plain ; Charset = \"UTF-8\"" and the like: the parameter's name and value ignore case,
// spaces around the separators and quotes around the value.
bool isPlainUtf8(const QByteArray &lower)
{
    const qsizetype semicolon = lower.indexOf(';');
    if (semicolon < 0 || lower.left(semicolon).trimmed() != "text/plain")
        return false;
    const QByteArray parameter = lower.mid(semicolon + 1).trimmed();
    const qsizetype equals = parameter.indexOf('=');
    if (equals < 0 || parameter.left(equals).trimmed() != "charset")
        return false;
    QByteArray value = parameter.mid(equals + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value == "utf-8" || value == "utf8";
}

}   // namespace

std::optional<TextTarget::Kind> TextMimeType::kindOf(const std::string &mimeType)
{
    const QByteArray name = QByteArray::fromStdString(mimeType);
    // X11's target names keep their case (atoms are case-sensitive).
    if (name == "UTF8_STRING")
        return Kind::Utf8String;
    if (name == "TEXT")
        return Kind::Text;
    if (name == "STRING")
        return Kind::String;
    const QByteArray lower = name.toLower();
    if (lower == "text/plain")
        return Kind::Plain;
    if (lower == "text/uri-list")
        return Kind::UriList;
    if (isPlainUtf8(lower))
        return Kind::PlainUtf8;
    return std::nullopt;
}

std::optional<TextMimeType::Choice> TextMimeType::choose(std::span<const std::string> offered)
{
    std::optional<Choice> best;
    std::size_t bestRank = kPreference.size();
    for (const std::string &type : offered) {
        const std::optional<Kind> kind = kindOf(type);
        if (!kind)
            continue;
        for (std::size_t rank = 0; rank < bestRank; ++rank) {
            if (kPreference[rank] == *kind) {
                best = Choice{type, *kind};
                bestRank = rank;
                break;
            }
        }
    }
    return best;
}
