#include "app/ErrorDialog.h"
#include "app/TForm1.h"
#include "core/ErrorBox.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "platform/SingleInstance.h"
#include "settings/SettingsPath.h"
#include "ui/Style.h"
#include "ui/TForm4.h"
#include "ui/TForm5.h"
#include "ui/TForm6.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

int main(int argc, char *argv[])
{
    // One instance per executable and logon: a second start ends at once, before any window
    // and without reading the settings file.
    SingleInstance instance;
    const std::string self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    if (!instance.acquire(self))
        return 0;

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ErrorBox::setPresenter(showErrorDialog);
    applyStyle(app);

    TForm1 form1(createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()));
    form1.setInputBox([] { return std::make_unique<TForm5>(); });
    form1.setPartnerSearch([&form1] {
        return std::make_unique<TForm6>(form1.FormStorage1, form1.ZConnection1, form1.hlico);
    });
    form1.setSettingsDialog([&form1] {
        return std::make_unique<TForm4>(settingsFilePath,
                                        [&form1](std::uint16_t code) { form1.JvApplicationHotKey1->setCode(code); });
    });

    form1.startUp();
    const int rc = app.exec();
    if (TForm4 *settings = form1.madeSettingsDialog())
        settings->saveIfOpen();
    return rc;
}
