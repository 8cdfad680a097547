// Preview benchmarks against baselines of our own, measured in the same run:
//   bench_preview pdf|memory|card --db-port P --db-password X --program-dir D --clip-owner O
//                 --bare-web W [--rounds N]
//   bench_preview card-child --program-dir D --scripts URL     (run by the card figure)
// Each figure prints the program's median, the baseline's, the ratio and its target.
#include "BenchOptions.h"
#include "CardFigure.h"
#include "MemoryFigure.h"
#include "PdfFigure.h"

#include <QApplication>
#include <QMap>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_preview pdf|memory|card|card-child [options]\n");
        return 2;
    }
    QMap<QString, QString> values;
    for (int i = 2; i + 1 < args.size(); i += 2)
        values[args[i]] = args[i + 1];

    BenchOptions options;
    options.logon.port = values.value(QStringLiteral("--db-port"), QStringLiteral("3306")).toUInt();
    options.logon.password = values.value(QStringLiteral("--db-password")).toStdString();
    options.programDir = values.value(QStringLiteral("--program-dir"));
    options.clipOwner = values.value(QStringLiteral("--clip-owner"));
    options.bareWeb = values.value(QStringLiteral("--bare-web"));
    options.rounds = values.value(QStringLiteral("--rounds"), QStringLiteral("20")).toInt();

    const QString mode = args[1];
    if (mode == QLatin1String("card-child"))
        return cardChild(options, values.value(QStringLiteral("--scripts")), cardNumbers());
    bool ok = false;
    if (mode == QLatin1String("pdf"))
        ok = pdfFigure(options);
    else if (mode == QLatin1String("memory"))
        ok = memoryFigure(options);
    else if (mode == QLatin1String("card"))
        ok = cardFigure(options);
    else
        std::fprintf(stderr, "unknown figure: %s\n", qPrintable(mode));
    return ok ? 0 : 1;
}
