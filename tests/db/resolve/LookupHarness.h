#pragma once

// The lookups on real servers, with the presentation recorded: everything from the settings
// file to the PDF beside the program is the real thing.
#include "Fixture.h"
#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "jobs/JobRunner.h"
#include "resolve/DocumentLookups.h"
#include "resolve/LastMemory.h"
#include "resolve/Presentation.h"
#include "resolve/Routing.h"
#include "settings/SettingsStore.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <exception>
#include <memory>
#include <string>

struct RecordingPresentation : Presentation {
    QStringList calls;   // "preview fa.pdf", "open /full/path", "alert <text>"
    SharedFile lastWritten;   // handed with the last preview
    void showPreview(const QString &ico, SharedFile written = nullptr) override
    {
        calls << QStringLiteral("preview ") + ico;
        lastWritten = std::move(written);
    }
    bool openFile(const QString &path) override
    {
        calls << QStringLiteral("open ") + path;
        return true;
    }
    void showNotFound(const QString &message) override { calls << QStringLiteral("alert ") + message; }
};

// The lookups as the tests call them: each call waits until its work has ended and its result
// has reached the presentation, and an error it ends with is thrown from the call.
class WaitingLookups {
public:
    WaitingLookups(DocumentLookups::Context context, JobRunner &jobs);

    void invoice(const QString &number, int displayMode);
    void order(const QString &number, int displayMode);
    void contract(const QString &number, int displayMode);
    // The lookups themselves, which return at once; jobs.waitUntilDone() waits for the last.
    DocumentLookups &unwaited() { return lookups_; }
    // The error the last piece of work ended with, taken (for unwaited lookups).
    std::exception_ptr takeError() { return std::exchange(error_, nullptr); }

private:
    template <typename Start>
    void waitFor(Start &&start);

    DocumentLookups lookups_;
    JobRunner &jobs_;
    std::exception_ptr error_;
};

class LookupHarness {
public:
    explicit LookupHarness(mvtest::Fixture &fixture);

    // The settings file's directory coordinates and configured company. directoryPort -1 is the
    // fixture's directory, 0 leaves "SQLport" out.
    void configure(const std::string &company, const QString &extraLogOn = {}, bool withPassword = true,
                   int directoryPort = -1);

    QString folder() const { return dir_.path() + QLatin1Char('/'); }
    QString path(const char *file) const { return folder() + QLatin1String(file); }
    QByteArray read(const char *file) const;

    mvtest::Fixture &fixture;
    SettingsStore storage;
    DbConnection connection;
    DbQuery query{connection};
    Routing routing{storage, connection};
    LastMemory memory;
    RecordingPresentation presentation;
    QString firma;
    int missingOpened = 0;
    QStringList entries;   // every caption the tray entry was given
    QList<bool> entriesEnabled;   // and whether it was enabled with it
    JobRunner jobs;
    std::unique_ptr<WaitingLookups> lookups;

private:
    QTemporaryDir dir_;
};
