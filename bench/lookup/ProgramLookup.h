#pragma once

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "jobs/JobRunner.h"
#include "resolve/DocumentLookups.h"
#include "resolve/LastMemory.h"
#include "resolve/Presentation.h"
#include "resolve/Resolver.h"
#include "resolve/Routing.h"
#include "settings/SettingsStore.h"

#include <QString>
#include <QStringList>
#include <exception>

// The program's own lookup path without its windows: process() with the switches read from the
// settings file at every call, as the main form reads them, then the routing, the invoice lookup
// and saveDocument into the program folder. What reaches the presentation is only recorded, so a
// lookup ends when the PDF is written and the connection is closed.
class ProgramLookup : private ResolverTargets, private Presentation {
public:
    // settingsFile is the program's INI; folder the program folder, with a trailing separator.
    ProgramLookup(QString settingsFile, QString folder);

    // Errors throw AppError, as they reach the main form's error guard. Each call returns when
    // its work has ended on the job's thread and its result has come back.
    void process(const QString &text);
    // The invoice lookup alone, as process() dispatches it, in the preview mode the benchmark's
    // settings file names (not read here: only the routing reads the file).
    void invoice(const QString &number);

    // The reads of the settings file one invoice activation makes (six switches for process(), six
    // keys for the routing), alone: each six come from one reading of the whole file.
    void settingsReads()
    {
        readSettings();
        readSettings();
    }

    // Every hand-over and alert so far ("preview fa.pdf", "open <path>", "alert <text>").
    const QStringList &presented() const { return presented_; }
    void clearPresented() { presented_.clear(); }

private:
    template <typename Start>
    void waitFor(Start &&start);
    ResolverSettings readSettings() override;
    int yearFormat() override { return 1; }   // the settings dialog's default: four digits
    void closePreview() override {}
    void showCompanyCard(const QString &ico) override { showPreview(ico); }
    void invoiceLookup(const QString &number, int displayMode) override
    {
        lookups_.invoice(number, displayMode);
    }
    void orderLookup(const QString &number, int displayMode) override { lookups_.order(number, displayMode); }
    void contractLookup(const QString &number) override
    {
        lookups_.contract(number, readSettings().displayMode);
    }
    std::optional<QString> inputBox(const QString &) override { return std::nullopt; }

    void showPreview(const QString &ico, SharedFile = nullptr) override
    {
        presented_ << QStringLiteral("preview ") + ico;
    }
    bool openFile(const QString &path) override
    {
        presented_ << QStringLiteral("open ") + path;
        return true;
    }
    void showNotFound(const QString &message) override { presented_ << QStringLiteral("alert ") + message; }

    QString folder_;
    SettingsStore storage_;
    JobRunner jobs_;
    std::exception_ptr error_;
    LastMemory memory_;
    QString firma_;
    DocumentLookups lookups_;
    Resolver resolver_;
    QStringList presented_;
};
