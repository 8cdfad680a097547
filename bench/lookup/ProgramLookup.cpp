#include "ProgramLookup.h"

#include "resolve/StoredSwitches.h"

#include <QDate>

ProgramLookup::ProgramLookup(QString settingsFile, QString folder) :
    folder_(std::move(folder)), storage_([settingsFile] { return settingsFile; }, QStringLiteral("TForm1")),
    lookups_(DocumentLookups::Context{routing_, connection_, query_, memory_, *this, firma_, [] {},
                                      [this] { return folder_; }}),
    resolver_(*this, memory_, [] { return QDate::currentDate(); })
{}

ResolverSettings ProgramLookup::readSettings()
{
    return readStoredSwitches(storage_);
}
