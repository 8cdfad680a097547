#include "SettingsStore.h"

#include "IniFile.h"
#include "IniInteger.h"

SettingsStore::SettingsStore(std::function<QString()> pathProvider, QString defaultSection) :
    pathProvider_(std::move(pathProvider)), defaultSection_(std::move(defaultSection))
{}

SettingsStore::Snapshot::Snapshot(SettingsStore &storage) : storage_(storage), taken_(!storage.snapshot_)
{
    if (taken_)
        storage_.snapshot_.emplace(IniFile(storage_.pathProvider_()).document());
}

SettingsStore::Snapshot::~Snapshot()
{
    if (taken_)
        storage_.snapshot_.reset();
}

SettingsStore::Section::Section(SettingsStore &storage, const QString &section) :
    storage_(storage), previous_(storage.section_)
{
    storage_.section_ = section;
}

SettingsStore::Section::~Section()
{
    storage_.section_ = previous_;
}

std::optional<QString> SettingsStore::read(const QString &ident) const
{
    if (snapshot_) {
        const std::optional<IniDocument> &doc = *snapshot_;
        return doc ? doc->value(currentSection(), ident) : std::nullopt;
    }
    return IniFile(pathProvider_()).read(currentSection(), ident);
}

QString SettingsStore::readString(const QString &ident, const QString &defaultValue) const
{
    return read(ident).value_or(defaultValue);
}

int SettingsStore::readInteger(const QString &ident, int defaultValue) const
{
    const std::optional<QString> text = read(ident);
    if (!text)
        return defaultValue;
    return IniInteger::parse(*text).value_or(defaultValue);
}

void SettingsStore::writeInteger(const QString &ident, int value)
{
    snapshot_.reset();
    IniFile(pathProvider_()).write(currentSection(), ident, QString::number(value));
}
