// What the preview navigates to, for any request: a document name gives a file address in the
// program folder with no backslash left, anything else the card page of the scripts' address,
// the texts kept exactly as they came.
#include "FuzzCheck.h"
#include "ui/PreviewAddress.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Four texts separated by NUL bytes, as UTF-8.
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const auto text = [&](qsizetype i) { return i < parts.size() ? QString::fromUtf8(parts[i]) : QString(); };
    const QString request = text(0), company = text(1), scripts = text(2), folder = text(3);

    const QString address = PreviewAddress::forShowing(request, company, scripts, folder);
    if (request.contains(QLatin1String(".pdf"))) {
        CHECK(address == PreviewAddress::fileAddress(folder, request));
        CHECK(address.startsWith(QLatin1String("file:///")));
        CHECK(address.endsWith(request));
        QString folderPart = address.mid(8, address.size() - 8 - request.size());
        CHECK(!folderPart.contains(QLatin1Char('\\')));
        QString expected = folder;
        expected.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (expected.startsWith(QLatin1Char('/')) && folder.startsWith(QLatin1Char('/')))
            expected.remove(0, 1);
        CHECK(folderPart == expected);
    } else {
        CHECK(address ==
              scripts + QLatin1String("/karta_firma.php?icof=") + request + QLatin1String("&ico=") + company);
    }
    return 0;
}
