#include "resolve/StoredSwitches.h"

#include "settings/SettingsStore.h"

ResolverSettings readStoredSwitches(SettingsStore &storage)
{
    const SettingsStore::Snapshot reading(storage);   // six keys, one reading of the file
    storage.setIniSection(QStringLiteral("TForm4"));
    auto on = [&storage](const char *key) {
        return storage.readString(QString::fromLatin1(key), QStringLiteral("False")) == QLatin1String("True");
    };
    ResolverSettings s;
    s.invoice = on("CheckBox1_Checked");
    s.card = on("CheckBox2_Checked");
    s.order = on("CheckBox3_Checked");
    s.inputBox = on("CheckBox4_Checked");
    s.contract = on("CheckBox5_Checked");
    s.displayMode = storage.readInteger(QStringLiteral("RadioGroup2_ItemIndex"), 1);
    storage.setIniSection(QString());
    return s;
}
