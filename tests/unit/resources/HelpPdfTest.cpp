/*
 * Checks the files that the build places in the program folder: the help PDF must have A4 pages
 * and extractable Czech text, and the preview page must equal its source byte for byte.
 */
#include <QFile>
#include <QPdfDocument>
#include <QSizeF>
#include <gtest/gtest.h>

namespace {

const QString programDir = QStringLiteral(MV_PROGRAM_DIR);

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(HelpPdfTest, BuildLaysOutReadableCzechHelpOnA4)
{
    const QString path = programDir + QStringLiteral("/mirvaklon.pdf");
    ASSERT_TRUE(readAll(path).startsWith("%PDF")) << path.toStdString();

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
    ASSERT_GE(pdf.pageCount(), 1);
    const QSizeF a4(595.3, 841.9);   // points
    // A4 is 210 by 297 mm; 210 / 25.4 * 72 gives 595.3 points.
    EXPECT_NEAR(pdf.pagePointSize(0).width(), a4.width(), 1.0);
    EXPECT_NEAR(pdf.pagePointSize(0).height(), a4.height(), 1.0);

    // The text comes back with its diacritics: the source was read as UTF-8 and the font has the glyphs.
    QString text;
    for (int page = 0; page < pdf.pageCount(); ++page)
        text += pdf.getAllText(page).text() + u' ';
    // Line breaks become single blanks, so a phrase wrapped in the layout still matches.
    text = text.simplified();
    for (const char *phrase : {"vyhledat firmu", "nastavení aplikace", "stručný popis",
                               "poslední:", "ukončit aplikaci", "Ctrl+Alt+O", "mirvaklon.INI"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(phrase))) << phrase;
    }
}

TEST(HelpPdfTest, BuildLaysOutTheClosedPreviewPage)
{
    const QByteArray page = readAll(programDir + QStringLiteral("/index.html"));
    // readAll gives an empty array for an unreadable file, so two missing files would compare
    // equal without this check.
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(page, readAll(QStringLiteral(MV_SOURCE_DIR "/resources/index.html")));
}

}   // namespace
