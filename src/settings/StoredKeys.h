#pragma once

#include <QLatin1String>

// Every section and key of the settings file, in one place. The names are those the installed
// program has always written (the original form and component names), so existing files keep
// working; readers and writers take them from here only.
namespace StoredKeys {

// The main window's own section: the hot key written at program end.
inline constexpr QLatin1String kMainSection{"TForm1"};
inline constexpr QLatin1String kHotKey{"Hotkey"};

// The settings dialog's section: "<component>_<property>" for every control it keeps.
inline constexpr QLatin1String kDialogSection{"TForm4"};
inline constexpr QLatin1String kFormVersion{"FormVersion"};
inline constexpr QLatin1String kCompanyNumber{"Edit1_Text"};
inline constexpr QLatin1String kInvoiceSwitch{"CheckBox1_Checked"};
inline constexpr QLatin1String kCardSwitch{"CheckBox2_Checked"};
inline constexpr QLatin1String kOrderSwitch{"CheckBox3_Checked"};
inline constexpr QLatin1String kInputBoxSwitch{"CheckBox4_Checked"};
inline constexpr QLatin1String kContractSwitch{"CheckBox5_Checked"};
inline constexpr QLatin1String kYearFormat{"RadioGroup1_ItemIndex"};
inline constexpr QLatin1String kDisplayMode{"RadioGroup2_ItemIndex"};
inline constexpr QLatin1String kActivationMode{"RadioGroup3_ItemIndex"};
// A list: its own subsection "TForm4.RadioGroup3_Items" with "Count" and "Item0", "Item1", ...
inline constexpr QLatin1String kActivationCaptions{"RadioGroup3_Items"};
inline constexpr QLatin1String kListCount{"Count"};
inline constexpr QLatin1String kListItemPrefix{"Item"};

// The directory database, written by an installation, never by the program.
inline constexpr QLatin1String kLogOnSection{"LogOn"};
inline constexpr QLatin1String kHost{"IP"};
inline constexpr QLatin1String kPort{"SQLport"};
inline constexpr QLatin1String kUser{"User"};
inline constexpr QLatin1String kPassword{"Password"};
inline constexpr QLatin1String kDatabase{"Database"};
// How both connections, directory and company, are protected on the wire, and a file of trusted
// authorities for the modes that check the server's certificate.
inline constexpr QLatin1String kSslMode{"SslMode"};
inline constexpr QLatin1String kSslCa{"SslCa"};
// Seconds one lookup may wait for its servers, all waits together (5 to 600).
inline constexpr QLatin1String kTimeout{"Timeout"};

// The vendor's web scripts, for the company card page.
inline constexpr QLatin1String kHttpSection{"http"};
inline constexpr QLatin1String kScripts{"Skripty"};

}   // namespace StoredKeys
