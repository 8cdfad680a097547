#include "resolve/StoredSwitches.h"

#include "settings/FormStorage.h"

ResolverSettings readStoredSwitches(FormStorage &storage)
{
    const FormStorage::Snapshot reading(storage);   // six keys, one reading of the file
    storage.setIniSection(QStringLiteral("TForm4"));
    auto on = [&storage](const char *key) {
        return storage.ReadString(QString::fromLatin1(key), QStringLiteral("False")) == QLatin1String("True");
    };
    ResolverSettings s;
    s.invoice = on("CheckBox1_Checked");
    s.card = on("CheckBox2_Checked");
    s.order = on("CheckBox3_Checked");
    s.inputBox = on("CheckBox4_Checked");
    s.contract = on("CheckBox5_Checked");
    s.displayMode = storage.ReadInteger(QStringLiteral("RadioGroup2_ItemIndex"), 1);
    storage.setIniSection(QString());
    return s;
}
