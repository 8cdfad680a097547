#pragma once

#include <QString>

// The addresses the preview window navigates to. Pure text rules: nothing is percent-encoded,
// blanks and every other character stay as they are.
namespace PreviewAddress {

// The vendor's web scripts when the settings name none ([http] Skripty).
inline const QString kDefaultScriptsAddress = QStringLiteral("http://localhost/tarvel");

// A file in the program folder as a file address: "file:///" + the folder with every backslash
// turned into a slash + the file name. A Windows folder keeps that form exactly
// (C:\a b\ -> file:///C:/a b/, \\server\share\ -> file://///server/share/); an absolute POSIX
// folder already begins with its slash, which then stands in for the third one
// (/opt/x/ -> file:///opt/x/).
QString fileAddress(const QString &folder, const QString &fileName);

// What a showing navigates to: request containing ".pdf" (case-sensitive, anywhere) is a file name
// in the program folder; anything else is a company number whose card page is shown, with the
// own company number companyNumber.
QString forShowing(const QString &request, const QString &companyNumber, const QString &scriptsAddress,
                   const QString &folder);

}   // namespace PreviewAddress
