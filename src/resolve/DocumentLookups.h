#pragma once

#include <QString>
#include <functional>

class LastMemory;
class Presentation;
class Routing;
class DbConnection;
class DbQuery;

// The invoice, order and contract lookups: route to the company's database, find the document,
// write its PDF beside the program and hand it to the presentation; or raise the miss.
class DocumentLookups {
public:
    struct Context {
        Routing &routing;
        DbConnection &connection;
        DbQuery &query;   // the main form's query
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
