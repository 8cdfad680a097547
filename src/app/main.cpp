#include "app/ErrorDialog.h"
#include "app/ExitWrites.h"
#include "app/TrayApplication.h"
#include "core/ErrorBox.h"
#include "db/TrustStore.h"
#include "platform/AllocatorSettings.h"
#include "platform/ClipboardMonitor.h"
#include "platform/CoreDumps.h"
#include "platform/HotKey.h"
#include "platform/InstanceCommands.h"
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
#include <optional>

namespace {

// "--activate", "--settings" or "--quit" among the arguments (the last one counts); other
// arguments are Qt's own or nothing of ours.
std::optional<InstanceCommand> commandOfArguments(int argc, char *argv[])
{
    std::optional<InstanceCommand> command;
    for (int i = 1; i < argc; ++i)
        if (const std::optional<InstanceCommand> c = commandOfArgument(argv[i]))
            command = c;
    return command;
}

// Wayland sessions run the program on XWayland: the X11 backends (hot key, clipboard, window
// hints) need the X connection, which Qt would not make when it picks its Wayland plugin. Only
// for the application object: the programs started from here choose for themselves.
class PreferX11 {
public:
    PreferX11() : set_(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    {
        if (set_)
            qputenv("QT_QPA_PLATFORM", "xcb");
    }
    void done()
    {
        if (set_)
            qunsetenv("QT_QPA_PLATFORM");
        set_ = false;
    }

private:
    bool set_;
};

}   // namespace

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
    const std::optional<InstanceCommand> command = commandOfArguments(argc, argv);
    // One instance per executable and logon: a second start ends at once, before any window
    // and without reading the settings file; with a command it hands it to the running instance.
    SingleInstance instance;
    const std::string self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    if (!instance.acquire(self)) {
        if (!command)
            return 0;
        if (sendInstanceCommand(instance.channelPath(), *command, 5000))
            return 0;
        std::fprintf(stderr, "mirvaklon: the running instance did not answer %s\n",
                     argumentOf(*command).c_str());
        return 1;
    }
    // Nothing runs to end.
    if (command == InstanceCommand::Quit)
        return 0;

    preferLazyTrustStore();
    PreferX11 preferX11;
    QApplication app(argc, argv);
    preferX11.done();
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
    QTimer::singleShot(0, &tray, [&tray, command] {
        tray.startUp();
        // A first start with a command does it once started.
        if (command == InstanceCommand::Settings)
            ErrorBox::guarded([&tray] { tray.openSettings(); });
        else if (command == InstanceCommand::Activate)
            ErrorBox::guarded([&tray] { tray.activateFromOutside(); });
    });
    // Later starts' commands.
    InstanceCommandServer commands([&tray](InstanceCommand c) {
        switch (c) {
        case InstanceCommand::Activate: ErrorBox::guarded([&tray] { tray.activateFromOutside(); }); break;
        case InstanceCommand::Settings: ErrorBox::guarded([&tray] { tray.openSettings(); }); break;
        case InstanceCommand::Quit: ErrorBox::guarded([&tray] { tray.quit(); }); break;
        }
    });
    commands.listen(instance.channelPath());
    const int rc = app.exec();
    if (SettingsDialog *settings = tray.madeSettingsDialog())
        settings->saveIfOpen();
    exitWrites.disarm();
    return rc;
}
