/*
 * Finds an invoice, order or contract by its number, saves the content under a fixed file name and
 * shows it or reports the miss. The three public methods differ only in the constant Kind they
 * pass to lookup(), which reduces it and the settings to plain values before it queues the work.
 * That work routes, queries and saves, and returns a closure for whichever way it ended: company
 * missing, document missing or document written.
 */
#include "DocumentLookups.h"

#include "core/AppError.h"
#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "jobs/JobRunner.h"
#include "resolve/LastMemory.h"
#include "resolve/Presentation.h"
#include "resolve/Routing.h"
#include "resolve/SaveDocument.h"

#include <QFile>

struct DocumentLookups::Kind {
    // The document's content: the first row is the document, none means it is not there.
    const char *statement;
    // True when the statement has two placeholders for the same number, as the order query does;
    // the bound values must match the question marks.
    bool numberTwice;
    const char *fileName;
    const char *alertText;   // "%1" stands for the number
    bool (*inPreview)(int displayMode);
};

namespace {

// For invoices and contracts, mode 0 opens the PDF application and other values, negative ones
// included, give the preview.
bool anythingButZero(int mode)
{
    return mode != 0;
}
// Stricter than the rule above: mode 2 previews an invoice but opens an order in the PDF
// application.
bool exactlyOne(int mode)
{
    return mode == 1;
}

}   // namespace

DocumentLookups::DocumentLookups(Context context) : c_(std::move(context))
{}

void DocumentLookups::invoice(const QString &number, int displayMode)
{
    static const Kind kind{"select obsah from doklady where typ = 6 and cislodokladu = ? limit 1", false,
                           "fa.pdf", "Náhled faktury %1 nebyl nalezen!", anythingButZero};
    lookup(kind, number, displayMode);
}

void DocumentLookups::order(const QString &number, int displayMode)
{
    // The number must match both columns. Where several types match, the highest wins: a row of
    // type 3 hides one of type 1.
    static const Kind kind{
        "select obsah from doklady where typ in (1, 2, 3) and cislodokladu = ? and objednavka = ? "
        "order by typ desc limit 1",
        true, "obj.pdf", "Náhled objednávky %1 nebyl nalezen!", exactlyOne};
    lookup(kind, number, displayMode);
}

void DocumentLookups::contract(const QString &number, int displayMode)
{
    static const Kind kind{"select obsah from smlouvy_doklady where smlouvacislo = ? limit 1", false,
                           "sml.pdf", "Náhled smlouvy %1 nebyl nalezen!", anythingButZero};
    lookup(kind, number, displayMode);
}

void DocumentLookups::lookup(const Kind &kind, const QString &number, int displayMode)
{
    // A bad port or SSL mode throws here, on the calling thread, before companyNumber changes or a
    // job starts.
    const Routing::Plan plan = Routing::plan(c_.storage);
    c_.companyNumber = plan.company;
    const QString fileName = QString::fromLatin1(kind.fileName);
    const QString path = c_.programFolder() + fileName;
    const QStringList params = kind.numberTwice ? QStringList{number, number} : QStringList{number};
    const QString statement = QString::fromLatin1(kind.statement);
    const QString alert = QString::fromUtf8(kind.alertText).arg(number);
    const bool inPreview = kind.inPreview(displayMode);

    // On the job's thread: only the values above, and a connection of its own.
    auto work = [this, plan, params, statement, path, fileName, number, alert,
                 inPreview]() -> JobRunner::Finish {
        DbConnection connection;
        DbQuery query(connection);
        // No directory row for the company ends the lookup without a miss, so the memory keeps its
        // last number while the settings dialog opens.
        if (!Routing::toCompany(plan, connection, query))
            return [this] {
                if (c_.openForNewCompany)
                    c_.openForNewCompany();
            };

        // One statement finds the document and brings its content, rather than its id first.
        query.setSQL(statement);
        query.setParams(params);
        query.open();
        if (query.isEmpty())
            return [this, alert, number] {
                c_.presentation.showNotFound(alert);
                c_.memory.miss(number);
            };

        QFile::remove(path);   // a file held open elsewhere may stay; the write below replaces it
        const SharedFile written = saveDocument(query, path);
        return [this, inPreview, fileName, path, number, written] {
            if (inPreview)
                c_.presentation.showPreview(fileName, written);
            else
                c_.presentation.openFile(path);
            c_.memory.shown(number);
        };
    };
    // The expiry handler captures only the seconds, so it holds no further copy of the plan and
    // its password.
    const int seconds = plan.timeoutSeconds;
    c_.jobs.start(std::move(work), plan.deadline(),
                  [seconds] { throw AppError(Routing::deadlineMessage(seconds)); });
}
