#pragma once

#include <cstddef>
#include <string>

// What the seed files in tests/data put into the servers, for tests to refer to by name.
// Document numbers built from the year follow the server's clock (YEAR(CURDATE())).
namespace seed {

// Directory database on the directory server.
inline constexpr const char *kDirectoryDatabase = "brinol";
inline constexpr const char *kDirectoryUser = "aujczrwpung";
inline constexpr const char *kDirectoryPassword = "Brinol-7q!Xa";

struct Company {
    const char *ico;
    const char *name;   // appears in the text of its PDFs
    const char *database;
    const char *user;
    const char *password;
};

// Lives on the directory's own server, host "127.0.0.1".
inline constexpr Company kCompanyA = {"27082440", "Firma A", "firma_a", "android_a", "Heslo-A-5v"};
// Lives on the second server, host "localhost".
inline constexpr Company kCompanyB = {"25596641", "Firma B", "firma_b", "android_b", "Heslo-B-8k"};

// Further `firmy` rows, all pointing at Firma A's database except where they fail.
inline constexpr const char *kIcoEmptyPort = "45274649";   // port ""
inline constexpr const char *kIcoBadPort = "60193336";   // port kBadPort
inline constexpr const char *kBadPort = "33O6";
inline constexpr const char *kIcoDeadPort = "26185610";   // a port nothing listens on
inline constexpr const char *kIcoWrongPassword = "47114983";   // password kWrongPassword
inline constexpr const char *kWrongPassword = "Spatne-heslo-1";
inline constexpr const char *kIcoMissingDatabase = "00177041";   // database "firma_neni"
inline constexpr const char *kIcoNotInDirectory = "12345679";

// `doklady`, the same in both company databases.
int currentYear();
std::string invoiceThisYear();   // typ 6, a PDF
std::string invoiceLastYear();   // typ 6, a PDF
std::string invoiceNullPdf();   // typ 6, obsah NULL
std::string invoiceEmptyPdf();   // typ 6, obsah of no bytes
std::string invoiceMediumBlob();   // typ 6, the first kMediumBlobSize bytes of the big blob
std::string invoiceBigBlob();   // typ 6, kBigBlobSize bytes; only with the big blob loaded
// Order rows share numbers, the lower type stored first; each has its own PDF.
inline constexpr const char *kOrderTwoTypes = "1100000123";   // typ 1 and typ 3
inline constexpr const char *kOrderType2 = "1200000456";   // typ 1 and typ 2
inline constexpr const char *kOrderMismatch = "1100000777";   // its `objednavka` is 1100000778
inline constexpr const char *kOrderOtherType = "1200000888";   // typ 5 only
inline constexpr const char *kOrderInvoiceType = "1200000999";   // typ 6 only

// `smlouvy_doklady`.
inline constexpr const char *kContract = "87654321";
inline constexpr const char *kContractOther = "12345678";
inline constexpr const char *kContractNullPdf = "11223344";

// The text each seeded PDF shows, e.g. pdfLabel("Faktura", invoiceThisYear(), kCompanyA).
// Orders read "Objednavka <n> typ <t>", contracts "Smlouva <n>".
std::string pdfLabel(const std::string &what, const std::string &number, const Company &company);

// The large blob: block n of 4 KiB is SHA-256("blok<n>") repeated 128 times.
inline constexpr std::size_t kBigBlobSize = 50u * 1024 * 1024;
inline constexpr std::size_t kMediumBlobSize = 700001;
// Writes the expected bytes [offset, offset + size) of the large blob.
void bigBlobBytes(std::size_t offset, char *out, std::size_t size);

// `adresar`: Czech names in cp1250 columns.
struct Partner {
    const char *ico;
    const char *nazevpodni;
    const char *sidlo;
    const char *psc;   // nullptr for NULL
    const char *posta;
};
inline constexpr Partner kPartners[] = {
    {"12345679", "Novák s.r.o.", "Dlouhá 5", "11000", "Praha 1"},
    {"25596641", "NOVOTNÝ", "Hlavní 3", "60200", "Brno"},
    {"10000071", "Šťastný a syn", "Nová 12", "37001", "České Budějovice"},
    {"10000020", "Žluťoučký kůň a.s.", "Úpická 7", "50002", "Hradec Králové"},
    {"00006947", "Alfa Beta", "Krátká 1", nullptr, "Plzeň"},
    {"00023221", "Hospoda \"U Lva\"; Kovář's \\ syn", "Náměstí 1", "28002", "Kolín"},
};

}   // namespace seed
