/*
 * Gives the job-based lookups a blocking face and builds the surroundings a test needs: a
 * temporary folder with the settings file, recorders for what the lookups report, and a Qt
 * application object. A test writes its settings with configure() and then calls a lookup through
 * WaitingLookups, which starts the work, waits on the JobRunner and rethrows the error its guard
 * kept. The settings are found through a path callback into the temporary folder, where
 * configure() can rewrite them between lookups.
 */
#include "LookupHarness.h"

#include "SeedData.h"

#include <QCoreApplication>
#include <QFile>

WaitingLookups::WaitingLookups(DocumentLookups::Context context, JobRunner &jobs) :
    lookups_(std::move(context)), jobs_(jobs)
{
    // An error that ends a job lands in error_, where waitFor() and takeError() pick it up.
    jobs_.setGuard(JobRunner::keepingError(error_));
}

template <typename Start>
void WaitingLookups::waitFor(Start &&start)
{
    // Drops an error left by an unwaited lookup, which would otherwise be thrown from this
    // unrelated call.
    error_ = nullptr;
    start();
    jobs_.waitUntilDone();
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

void WaitingLookups::invoice(const QString &number, int displayMode)
{
    waitFor([&] { lookups_.invoice(number, displayMode); });
}

void WaitingLookups::order(const QString &number, int displayMode)
{
    waitFor([&] { lookups_.order(number, displayMode); });
}

void WaitingLookups::contract(const QString &number, int displayMode)
{
    waitFor([&] { lookups_.contract(number, displayMode); });
}

namespace {

// The work's results come back through the event loop of the test's thread.
void ensureApplication()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "test_lookups";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

}   // namespace

LookupHarness::LookupHarness(mvtest::Fixture &f) :
    fixture(f),
    storage([this] { return dir_.filePath(QStringLiteral("mirvaklon.INI")); }, QStringLiteral("TForm1"))
{
    ensureApplication();
    memory.onEntryChanged = [this](const QString &caption, bool enabled) {
        entries << caption;
        entriesEnabled << enabled;
    };
    lookups = std::make_unique<WaitingLookups>(DocumentLookups::Context{storage, jobs, memory, presentation,
                                                                        firma, [this] { ++missingOpened; },
                                                                        [this] { return folder(); }},
                                               jobs);
    configure(seed::kCompanyA.ico);
}

// Truncates and rewrites the whole file, so nothing from an earlier call stays in force.
void LookupHarness::configure(const std::string &company, const QString &extraLogOn, bool withPassword,
                              int directoryPort)
{
    QFile f(dir_.filePath(QStringLiteral("mirvaklon.INI")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // User and Database are left to their defaults, which the seeded directory uses.
    QString text = QStringLiteral("[LogOn]\nIP=127.0.0.1\n");
    if (directoryPort != 0)
        text += QStringLiteral("SQLport=%1\n")
                    .arg(directoryPort < 0 ? fixture.directory().port() : directoryPort);
    if (withPassword)
        text += QStringLiteral("Password=%1\n").arg(QString::fromUtf8(seed::kDirectoryPassword));
    // Has to come before the [TForm4] header, or the extra lines would fall outside [LogOn].
    text += extraLogOn;
    text += QStringLiteral("[TForm4]\nEdit1_Text=%1\n").arg(QString::fromStdString(company));
    f.write(text.toUtf8());
}

// A missing file and an empty one both give an empty array; tests that must tell them apart ask
// QFile::exists.
QByteArray LookupHarness::read(const char *file) const
{
    QFile f(path(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
