#pragma once

#include <QString>
#include <functional>

class JobRunner;
class LastMemory;
class Presentation;
class SettingsStore;

// The invoice, order and contract lookups: route to the company's database, find the document,
// write its PDF beside the program and hand it to the presentation; or raise the miss.
//
// A lookup reads the settings where it is called, then talks to the servers and writes the file
// as a piece of work of the job runner, on a connection of its own; what it found reaches the
// presentation and the memory back on the calling thread. A newer lookup abandons it.
class DocumentLookups {
public:
    struct Context {
        SettingsStore &storage;
        JobRunner &jobs;
        LastMemory &memory;
        Presentation &presentation;
        QString &companyNumber;   // updated by every routing
        std::function<void()> openForNewCompany;   // the settings dialog, when the company is missing
        std::function<QString()> programFolder;   // executableFolder, with a trailing separator
    };

    explicit DocumentLookups(Context context);

    void invoice(const QString &number, int displayMode);
    void order(const QString &number, int displayMode);
    void contract(const QString &number, int displayMode);

private:
    struct Kind;
    void lookup(const Kind &kind, const QString &number, int displayMode);

    Context c_;
};
