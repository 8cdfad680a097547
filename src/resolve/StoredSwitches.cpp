/*
 * Copies five on/off switches and a display mode from the settings store into a ResolverSettings.
 */
#include "resolve/StoredSwitches.h"

#include "settings/SettingsStore.h"
#include "settings/StoredKeys.h"

ResolverSettings readStoredSwitches(SettingsStore &storage)
{
    const SettingsStore::Snapshot reading(storage);   // six keys, one reading of the file
    const SettingsStore::Section section(storage, StoredKeys::kDialogSection);
    // The comparison is case-sensitive: "True" alone turns a switch on, while "true", "1" or a
    // missing key leaves it off.
    auto on = [&storage](QLatin1String key) {
        return storage.readString(key, QStringLiteral("False")) == QLatin1String("True");
    };
    ResolverSettings s;
    s.invoice = on(StoredKeys::kInvoiceSwitch);
    s.card = on(StoredKeys::kCardSwitch);
    s.order = on(StoredKeys::kOrderSwitch);
    s.inputBox = on(StoredKeys::kInputBoxSwitch);
    s.contract = on(StoredKeys::kContractSwitch);
    s.displayMode = storage.readInteger(StoredKeys::kDisplayMode, 1);
    return s;
}
