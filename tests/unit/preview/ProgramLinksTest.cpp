// The browser engine is never linked into the executable: merely mapping it costs the idle
// program some 85 MB and a quarter of a second at start. Its module, beside the program, links it.
#include "Process.h"
#include "ui/viewer/WebEngineModule.h"
#include "ui/viewer/WebViewPlugin.h"

#include <QJsonObject>
#include <QPluginLoader>
#include <gtest/gtest.h>

namespace {

QString ldd(const QString &file)
{
    const ProgramResult run = runProgram(QStringLiteral("ldd"), {file}, {.timeoutMs = 30000});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return QString::fromLocal8Bit(run.output);
}

const QString kProgram = QStringLiteral(MV_PROGRAM_DIR "/mirvaklon");
const QString kModule =
    QStringLiteral(MV_PROGRAM_DIR "/plugins/") + QLatin1String(WebEngineModule::kFileName);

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

}   // namespace
