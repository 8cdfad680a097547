#include "DialogStorage.h"

#include "IniFile.h"
#include "IniInteger.h"

#include <exception>

namespace {

// More captions than this in the file is damage, not a radio group; the list is left alone.
constexpr int kMaxListItems = 1024;

const QString kFormVersion = QStringLiteral("FormVersion");

// Blanks and control characters, as the dialog's storage trims them.
QString trimmed(const QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s[from].unicode() <= 0x20)
        ++from;
    while (to > from && s[to - 1].unicode() <= 0x20)
        --to;
    return s.mid(from, to - from);
}

// A value the reader would unquote gets one more pair of double quotes, so it reads back as it
// was. A lone quote character is wrapped too: three quotes read back as the one.
QString quoted(const QString &s)
{
    if (!s.isEmpty() && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        return QLatin1Char('"') + s + QLatin1Char('"');
    return s;
}

QString storedText(const QString &s)
{
    return quoted(trimmed(s));
}

QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

StoredProp StoredProp::integer(QString key, std::function<int()> get, std::function<void(int)> set)
{
    StoredProp p;
    p.key = std::move(key);
    p.kind = Kind::Integer;
    p.getInt = std::move(get);
    p.setInt = std::move(set);
    return p;
}

StoredProp StoredProp::boolean(QString key, std::function<bool()> get, std::function<void(bool)> set)
{
    StoredProp p;
    p.key = std::move(key);
    p.kind = Kind::Boolean;
    p.getBool = std::move(get);
    p.setBool = std::move(set);
    return p;
}

StoredProp StoredProp::text(QString key, std::function<QString()> get, std::function<void(const QString &)> set)
{
    StoredProp p;
    p.key = std::move(key);
    p.kind = Kind::Text;
    p.getText = std::move(get);
    p.setText = std::move(set);
    return p;
}

StoredProp StoredProp::list(QString key, std::function<QStringList()> get, std::function<void(const QStringList &)> set)
{
    StoredProp p;
    p.key = std::move(key);
    p.kind = Kind::List;
    p.getList = std::move(get);
    p.setList = std::move(set);
    return p;
}

DialogStorage::DialogStorage(std::function<QString()> pathProvider, QString section, std::vector<StoredProp> props)
    : pathProvider_(std::move(pathProvider)), section_(std::move(section)), props_(std::move(props))
{
}

namespace {

// Reads one key, the caller's value when it is missing, trimmed as the storage trims.
QString readTrimmed(const IniFile &ini, const QString &section, const QString &key, const QString &current)
{
    return trimmed(ini.read(section, key).value_or(current));
}

void restoreEntry(const IniFile &ini, const QString &section, const StoredProp &p)
{
    switch (p.kind) {
    case StoredProp::Kind::Integer:
        p.setInt(IniInteger::parse(readTrimmed(ini, section, p.key, QString::number(p.getInt()))).value_or(0));
        break;
    case StoredProp::Kind::Boolean: {
        const QString text = readTrimmed(ini, section, p.key, boolText(p.getBool()));
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            p.setBool(true);
        else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            p.setBool(false);
        break;
    }
    case StoredProp::Kind::Text:
        p.setText(readTrimmed(ini, section, p.key, p.getText()));
        break;
    case StoredProp::Kind::List: {
        const QString sub = section + QLatin1Char('.') + p.key;
        const int count = IniInteger::parse(readTrimmed(ini, sub, QStringLiteral("Count"), QString())).value_or(0);
        if (count <= 0 || count > kMaxListItems)
            break;
        QStringList items;
        items.reserve(count);
        for (int i = 0; i < count; ++i)
            items.append(readTrimmed(ini, sub, QStringLiteral("Item%1").arg(i), QString()));
        p.setList(items);
        break;
    }
    }
}

} // namespace

void DialogStorage::restore(const QStringList &skipKeys)
{
    saved_ = false;
    int version = 0;
    try {
        const IniFile ini(pathProvider_());
        version = IniInteger::parse(readTrimmed(ini, section_, kFormVersion, QStringLiteral("0"))).value_or(0);
    } catch (const std::exception &) {
        // Unreadable: every entry falls back to its control's value below.
    }
    if (version >= 0) {
        for (const StoredProp &p : props_) {
            if (skipKeys.contains(p.key, Qt::CaseInsensitive))
                continue;
            try {
                restoreEntry(IniFile(pathProvider_()), section_, p);
            } catch (const std::exception &) {
                // One entry that cannot be restored does not stop the others.
            }
        }
    }
    restored_ = true;
}

void DialogStorage::save()
{
    if (!restored_)
        return;
    auto write = [this](const QString &section, const QString &key, const QString &value) {
        IniFile(pathProvider_()).write(section, key, value);
    };
    write(section_, kFormVersion, QStringLiteral("0"));
    for (const StoredProp &p : props_) {
        switch (p.kind) {
        case StoredProp::Kind::Integer:
            write(section_, p.key, QString::number(p.getInt()));
            break;
        case StoredProp::Kind::Boolean:
            write(section_, p.key, boolText(p.getBool()));
            break;
        case StoredProp::Kind::Text:
            write(section_, p.key, storedText(p.getText()));
            break;
        case StoredProp::Kind::List: {
            const QString sub = section_ + QLatin1Char('.') + p.key;
            const QStringList items = p.getList();
            IniFile(pathProvider_()).eraseSection(sub);
            if (items.isEmpty())
                break;
            write(sub, QStringLiteral("Count"), QString::number(items.size()));
            for (qsizetype i = 0; i < items.size(); ++i)
                write(sub, QStringLiteral("Item%1").arg(i), storedText(items[i]));
            break;
        }
        }
    }
    saved_ = true;
}

void DialogStorage::saveIfOpen()
{
    if (restored_ && !saved_)
        save();
}
