// The browser engine is never linked into the executable: merely mapping it costs the idle
// program some 85 MB and a quarter of a second at start. Its module, beside the program, links it.
#include "ui/viewer/WebEngineModule.h"
#include "ui/viewer/WebViewPlugin.h"

#include <QJsonObject>
#include <QPluginLoader>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString ldd(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ldd"), {file});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

const QString kProgram = QStringLiteral(MV_PROGRAM_DIR "/mirvaklon");
const QString kModule = QStringLiteral(MV_PROGRAM_DIR "/plugins/") + QLatin1String(WebEngineModule::kFileName);

TEST(ProgramLinks, ExecutableLeavesTheBrowserEngineToItsModule)
{
    const QString program = ldd(kProgram);
    // The listing is a real one: the PDF viewer is linked directly.
    ASSERT_TRUE(program.contains(QStringLiteral("libQt6Pdf.so"))) << program.toStdString();
    EXPECT_FALSE(program.contains(QStringLiteral("webengine"), Qt::CaseInsensitive)) << program.toStdString();

    const QString module = ldd(kModule);
    EXPECT_TRUE(module.contains(QStringLiteral("libQt6WebEngineWidgets.so"))) << module.toStdString();
    EXPECT_TRUE(module.contains(QStringLiteral("libQt6WebEngineCore.so"))) << module.toStdString();
}

TEST(ProgramLinks, ModuleDeclaresTheViewerInterface)
{
    // Read from the file without loading it.
    QPluginLoader loader(kModule);
    EXPECT_EQ(loader.metaData().value(QStringLiteral("IID")).toString(), QStringLiteral(WebViewPlugin_iid));
    EXPECT_FALSE(loader.isLoaded());
}

} // namespace
