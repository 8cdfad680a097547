#include "DocumentLookups.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "resolve/LastMemory.h"
#include "resolve/Presentation.h"
#include "resolve/Routing.h"
#include "resolve/SaveDocument.h"

#include <QFile>

struct DocumentLookups::Kind {
    // The document's content: the first row is the document, none means it is not there.
    const char *statement;
    bool numberTwice;
    const char *fileName;
    const char *alertText;   // "%1" stands for the number
    bool (*inPreview)(int displayMode);
};

namespace {

bool anythingButZero(int mode)
{
    return mode != 0;
}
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
    if (c_.routing.route(c_.query, c_.companyNumber, c_.openForNewCompany) ==
        Routing::Outcome::CompanyMissing)
        return;

    // One statement finds the document and brings its content, rather than its id first.
    c_.query.close();
    c_.query.setSQL(QString::fromLatin1(kind.statement));
    c_.query.setParams(kind.numberTwice ? QStringList{number, number} : QStringList{number});
    c_.query.open();

    if (c_.query.isEmpty()) {
        c_.query.close();
        c_.presentation.showNotFound(QString::fromUtf8(kind.alertText).arg(number));
        c_.memory.miss(number);
    } else {
        const QString fileName = QString::fromLatin1(kind.fileName);
        const QString path = c_.programFolder() + fileName;
        QFile::remove(path);   // a file held open elsewhere may stay; the write below replaces it
        saveDocument(c_.query, path);
        c_.query.close();

        if (kind.inPreview(displayMode))
            c_.presentation.showPreview(fileName);
        else
            c_.presentation.openFile(path);
        c_.memory.shown(number);
    }
    c_.connection.disconnect();
}
