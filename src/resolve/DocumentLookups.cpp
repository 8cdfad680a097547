#include "DocumentLookups.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "resolve/LastMemory.h"
#include "resolve/Presentation.h"
#include "resolve/Routing.h"
#include "resolve/SaveDocument.h"

#include <QFile>

struct DocumentLookups::Kind {
    const char *firstStatement;
    bool numberTwice;
    const char *secondStatement;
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

const char *const kDocumentById = "select obsah from doklady where id = ?";

}   // namespace

DocumentLookups::DocumentLookups(Context context) : c_(std::move(context))
{}

void DocumentLookups::invoice(const QString &number, int displayMode)
{
    static const Kind kind{"select id from doklady where typ = 6 and cislodokladu = ?",
                           false,
                           kDocumentById,
                           "fa.pdf",
                           "Náhled faktury %1 nebyl nalezen!",
                           anythingButZero};
    lookup(kind, number, displayMode);
}

void DocumentLookups::order(const QString &number, int displayMode)
{
    static const Kind kind{
        "select id from doklady where typ in (1, 2, 3) and cislodokladu = ? and objednavka = ? "
        "order by typ desc",
        true,
        kDocumentById,
        "obj.pdf",
        "Náhled objednávky %1 nebyl nalezen!",
        exactlyOne};
    lookup(kind, number, displayMode);
}

void DocumentLookups::contract(const QString &number, int displayMode)
{
    static const Kind kind{"select id from smlouvy_doklady where smlouvacislo = ?",
                           false,
                           "select obsah from smlouvy_doklady where id = ?",
                           "sml.pdf",
                           "Náhled smlouvy %1 nebyl nalezen!",
                           anythingButZero};
    lookup(kind, number, displayMode);
}

void DocumentLookups::lookup(const Kind &kind, const QString &number, int displayMode)
{
    if (c_.routing.route(c_.query, c_.companyNumber, c_.openForNewCompany) ==
        Routing::Outcome::CompanyMissing)
        return;

    c_.query.close();
    c_.query.setSQL(QString::fromLatin1(kind.firstStatement));
    c_.query.setParams(kind.numberTwice ? QStringList{number, number} : QStringList{number});
    c_.query.open();

    if (c_.query.isEmpty()) {
        c_.query.close();
        c_.presentation.showNotFound(QString::fromUtf8(kind.alertText).arg(number));
        c_.memory.miss(number);
    } else {
        const QString id = c_.query.asText("id");
        c_.query.close();
        c_.query.setSQL(QString::fromLatin1(kind.secondStatement));
        c_.query.setParams({id});
        c_.query.open();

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
