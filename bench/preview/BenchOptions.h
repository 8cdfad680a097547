#pragma once

#include "BareLookup.h"

#include <QString>

// What run.sh hands every figure: the local database, the built program, the helpers.
struct BenchOptions {
    // The directory as the demo database sets it up; the port and password come from the
    // command line.
    BareLookup::Server logon{"127.0.0.1", 3306, "aujczrwpung", "", "brinol"};
    QString company = QStringLiteral("27082440");
    QString programDir;   // the built program folder (mirvaklon, its files and plugins/)
    QString clipOwner;   // bench_clip_owner
    QString bareWeb;   // bench_bare_web
    int rounds = 20;

    // The settings file of a program that shows this year's invoices in the preview window.
    QByteArray invoiceSettings() const;
};
