#include "app/ErrorDialog.h"
#include "app/ExitWrites.h"
#include "app/TrayApplication.h"
#include "core/ErrorBox.h"
#include "db/TrustStore.h"
#include "platform/AllocatorSettings.h"
#include "platform/ClipboardMonitor.h"
#include "platform/CoreDumps.h"
#include "platform/HotKey.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/SettingsPath.h"
#include "resources/Style.h"
#include "ui/SettingsDialog.h"
#include "ui/NumberInputBox.h"
#include "ui/PartnerSearchDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char *argv[])
{
    // "mirvaklon --version" (a package's scripts, an administrator) answers and ends: no lock, no
    // settings file, no display needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("mirvaklon %s\n", MV_VERSION);
            return 0;
        }
    }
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

    // The ends other than the exit command: each writes what the command and the end below write.
    // The session's signals take the command's own way; an exit() inside the loop (the X server
    // gone) writes from its handler; the session manager's save request writes ahead, in case the
    // logout then kills the program.
    ExitWrites exitWrites([&tray] { tray.writeDueSettingsSilently(); });
    const TerminationSignals terminationSignals(
        [&tray](int) { ErrorBox::guarded([&tray] { tray.quit(); }); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &tray,
                     [&tray] { ErrorBox::guarded([&tray] { tray.commitSettings(); }); });

    // Start-up runs inside the loop: an exit asked for while the settings it may open are shown
    // then ends their loop and this one together (before exec() an exit request does nothing).
    QTimer::singleShot(0, &tray, [&tray] { tray.startUp(); });
    const int rc = app.exec();
    if (SettingsDialog *settings = tray.madeSettingsDialog())
        settings->saveIfOpen();
    exitWrites.disarm();
    return rc;
}
