/*
 * Joins the logon and the company number with fixed switches into INI text of two sections,
 * [LogOn] and [TForm4], for the figures to write as the program's settings.
 */
#include "BenchOptions.h"

QByteArray BenchOptions::invoiceSettings() const
{
    return "[LogOn]\nIP=" + QByteArray::fromStdString(logon.host) +
           "\nSQLport=" + QByteArray::number(logon.port) + "\nUser=" + QByteArray::fromStdString(logon.user) +
           "\nPassword=" + QByteArray::fromStdString(logon.password) +
           "\nDatabase=" + QByteArray::fromStdString(logon.database) +
           "\n[TForm4]\nEdit1_Text=" + company.toUtf8() +
           "\nCheckBox1_Checked=True\nRadioGroup1_ItemIndex=1\nRadioGroup2_ItemIndex=1\nRadioGroup3_"
           "ItemIndex=1\n";
}
