/*
 * Looks a key up in the user's file first and then, for two sections only, in the installation's
 * file. Snapshot and Section are scope guards that change state shared by the whole store:
 * section_ decides where a key is looked up, and the two snapshots decide whether a lookup uses a
 * parsed document in memory or opens the file. Both guards hold a reference to the store, so they
 * must end before it does, and nested Sections must end in reverse order.
 */
#include "SettingsStore.h"

#include "IniFile.h"
#include "IniInteger.h"
#include "StoredKeys.h"

namespace {

// The sections an installation may fill in for every user: the database and the card page.
bool isInstallationSection(const QString &section)
{
    return section.compare(StoredKeys::kLogOnSection, Qt::CaseInsensitive) == 0 ||
           section.compare(StoredKeys::kHttpSection, Qt::CaseInsensitive) == 0;
}

}   // namespace

SettingsStore::SettingsStore(std::function<QString()> pathProvider, QString defaultSection,
                             std::function<QString()> installationPath) :
    pathProvider_(std::move(pathProvider)),
    installationPath_(std::move(installationPath)), defaultSection_(std::move(defaultSection))
{}

SettingsStore::Snapshot::Snapshot(SettingsStore &storage) : storage_(storage), taken_(!storage.snapshot_)
{
    // A reading is already held, so this inner Snapshot takes none and its destructor clears none.
    if (!taken_)
        return;
    // A missing file still fills the outer optional, with nothing inside, so later reads do not
    // try the file again.
    storage_.snapshot_.emplace(IniFile(storage_.pathProvider_()).document());
    if (storage_.installationPath_)
        storage_.installationSnapshot_.emplace(IniFile(storage_.installationPath_()).document());
}

SettingsStore::Snapshot::~Snapshot()
{
    if (!taken_)
        return;
    storage_.snapshot_.reset();
    storage_.installationSnapshot_.reset();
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
    // Only a missing key leads to the installation's file; a key present with an empty value in
    // the user's file counts as found.
    std::optional<QString> value = readFrom(snapshot_, pathProvider_, ident);
    if (!value && installationPath_ && isInstallationSection(currentSection()))
        value = readFrom(installationSnapshot_, installationPath_, ident);
    return value;
}

// From the Snapshot's reading of the file when one was taken, else from the file itself.
std::optional<QString> SettingsStore::readFrom(const std::optional<std::optional<IniDocument>> &snapshot,
                                               const std::function<QString()> &path,
                                               const QString &ident) const
{
    if (snapshot) {
        const std::optional<IniDocument> &doc = *snapshot;
        return doc ? doc->value(currentSection(), ident) : std::nullopt;
    }
    return IniFile(path()).read(currentSection(), ident);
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
    // Dropped before the write, so reads go to the file again even when the write throws.
    snapshot_.reset();
    installationSnapshot_.reset();
    IniFile(pathProvider_()).write(currentSection(), ident, QString::number(value));
}
