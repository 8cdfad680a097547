#include "ProgramLookup.h"

#include <QDate>

ProgramLookup::ProgramLookup(QString settingsFile, QString folder)
    : folder_(std::move(folder)),
      storage_([settingsFile] { return settingsFile; }, QStringLiteral("TForm1")),
      lookups_(DocumentLookups::Context{routing_, connection_, query_, memory_, *this, firma_, [] {},
                                        [this] { return folder_; }}),
      resolver_(*this, memory_, [] { return QDate::currentDate(); })
{
}

ResolverSettings ProgramLookup::readSettings()
{
    storage_.setIniSection(QStringLiteral("TForm4"));
    auto on = [this](const char *key) {
        return storage_.ReadString(QString::fromLatin1(key), QStringLiteral("False")) == QLatin1String("True");
    };
    ResolverSettings s;
    s.invoice = on("CheckBox1_Checked");
    s.card = on("CheckBox2_Checked");
    s.order = on("CheckBox3_Checked");
    s.inputBox = on("CheckBox4_Checked");
    s.contract = on("CheckBox5_Checked");
    s.displayMode = storage_.ReadInteger(QStringLiteral("RadioGroup2_ItemIndex"), 1);
    storage_.setIniSection(QString());
    return s;
}
