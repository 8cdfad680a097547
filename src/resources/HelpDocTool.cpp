// mv_helpdoc <source.html> <output.pdf>
// Build tool: lays the help page out on A4 with Qt's own PDF writer, so the help PDF beside the
// program is made from its HTML source at every build. Needs a GUI application for fonts; the build
// runs it with the offscreen platform.

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "mv_helpdoc: %s\n", qPrintable(message));
    return 1;
}

}   // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: mv_helpdoc <source.html> <output.pdf>"));
    const QString sourcePath = args.at(1);
    const QString outputPath = args.at(2);

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(sourcePath, source.errorString()));
    const QString html = QString::fromUtf8(source.readAll());

    QTextDocument document;
    // Pictures in the page are found beside the source.
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(sourcePath).absoluteFilePath()));
    // DejaVu carries every Czech letter; the page's own CSS may still choose another family.
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    document.setHtml(html);
    // print() lays out a copy of the document, which loads no pictures of its own: hand it the
    // page's pictures as resources.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QString path = document.baseUrl().resolved(QUrl(name)).toLocalFile();
            const QImage image(path);
            if (image.isNull())
                return fail(QStringLiteral("cannot read the picture %1").arg(path));
            document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        }
    }

    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(outputPath, output.errorString()));
    {
        QPdfWriter writer(&output);
        // No page margins: print() keeps 2 cm around the text of its own and puts the page numbers there.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("mirvaklon"));
        writer.setResolution(300);
        document.print(&writer);
    }   // the writer finishes the PDF when it goes
    if (output.pos() == 0)
        return fail(QStringLiteral("nothing was written to %1").arg(outputPath));
    if (!output.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(outputPath, output.errorString()));
    return 0;
}
