/*
 * Turns the asynchronous lookups into blocking calls: each one is started, its jobs are waited
 * for, and an error kept in error_ is rethrown to the caller.
 */
#include "ProgramLookup.h"

#include "resolve/StoredSwitches.h"

#include <QCoreApplication>
#include <QDate>

ProgramLookup::ProgramLookup(QString settingsFile, QString folder) :
    folder_(std::move(folder)), storage_([settingsFile] { return settingsFile; }, QStringLiteral("TForm1")),
    lookups_(
        DocumentLookups::Context{storage_, jobs_, memory_, *this, firma_, [] {}, [this] { return folder_; }}),
    resolver_(*this, memory_, [] { return QDate::currentDate(); })
{
    // Static, because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "bench_lookup";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    jobs_.setGuard(JobRunner::keepingError(error_));
}

template <typename Start>
void ProgramLookup::waitFor(Start &&start)
{
    error_ = nullptr;
    start();
    jobs_.waitUntilDone();
    // The exchange empties error_ before the throw, so one failure is reported once.
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

void ProgramLookup::process(const QString &text)
{
    waitFor([&] { resolver_.process(text); });
}

void ProgramLookup::invoice(const QString &number)
{
    waitFor([&] { lookups_.invoice(number, 1); });
}

ResolverSettings ProgramLookup::readSettings()
{
    return readStoredSwitches(storage_);
}
