#include "app/ErrorDialog.h"
#include "app/TrayApplication.h"
#include "core/ErrorBox.h"
#include "db/TrustStore.h"
#include "platform/AllocatorSettings.h"
#include "platform/ClipboardMonitor.h"
#include "platform/CoreDumps.h"
#include "platform/HotKey.h"
#include "platform/SingleInstance.h"
#include "settings/SettingsPath.h"
#include "resources/Style.h"
#include "ui/SettingsDialog.h"
#include "ui/NumberInputBox.h"
#include "ui/PartnerSearchDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

int main(int argc, char *argv[])
{
    tuneAllocator();
    disableCoreDumps();
    // One instance per executable and logon: a second start ends at once, before any window
    // and without reading the settings file.
    SingleInstance instance;
    const std::string self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    if (!instance.acquire(self))
        return 0;

    preferLazyTrustStore();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ErrorBox::setPresenter(showErrorDialog);
    applyStyle(app);

    TrayApplication tray(createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()));
    tray.setInputBox([] { return std::make_unique<NumberInputBox>(); });
    tray.setPartnerSearch(
        [&tray] { return std::make_unique<PartnerSearchDialog>(tray.settings(), tray.partnerPick()); });
    tray.setSettingsDialog([&tray] {
        return std::make_unique<SettingsDialog>(
            settingsFilePath, [&tray](std::uint16_t code) { tray.hotKey()->setCode(code); });
    });

    tray.startUp();
    const int rc = app.exec();
    if (SettingsDialog *settings = tray.madeSettingsDialog())
        settings->saveIfOpen();
    return rc;
}
