#include "TrayApplication.h"

#include "capture/NumberFromFocus.h"
#include "core/DataFolder.h"
#include "core/ErrorBox.h"
#include "core/ProgramFolder.h"
#include "resolve/NumberRules.h"
#include "resolve/StoredSwitches.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "settings/SettingsPath.h"
#include "settings/StoredKeys.h"
#include "resources/AppIcon.h"
#include "ui/PreviewWindow.h"
#include "ui/DesktopAlert.h"
#include "ui/SettingsDialog.h"
#include "ui/NumberInputBox.h"
#include "ui/PartnerSearchDialog.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QUrl>
#include <QFont>
#include <QMenu>
#include <QSystemTrayIcon>
#include <exception>

namespace {
// Clipboard and hot-key texts lose leading and trailing characters up to U+0020.
QString trimmedControl(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}
// The program's own settings file comes with the installation's values; a file a caller names
// stands alone.
SettingsStore programSettings(std::function<QString()> iniPath)
{
    if (iniPath)
        return SettingsStore(std::move(iniPath), StoredKeys::kMainSection);
    return SettingsStore(settingsFilePath, StoredKeys::kMainSection, installationSettingsPath);
}
}   // namespace

TrayApplication::TrayApplication(std::unique_ptr<ClipboardMonitor> clipboard, std::unique_ptr<HotKey> hotKey,
                                 std::function<QString()> iniPath, QWidget *parent) :
    QWidget(parent),
    settings_(programSettings(std::move(iniPath))), clipboard_(std::move(clipboard)),
    hotKey_(std::move(hotKey)), lookups_({settings_, lookupJobs_, memory_, *this, companyNumber_,
                                          [this] {
                                              if (SettingsDialog *dialog = settingsDialog_.get())
                                                  dialog->openForNewCompany();
                                          },
                                          dataFolder}),
    resolver_(*this, memory_, [] { return QDate::currentDate(); })
{
    setWindowTitle(QStringLiteral("Tarvel náhledy"));
    setAttribute(Qt::WA_DontShowOnScreen);

    clipboard_->onChange = [this] { ErrorBox::guarded([this] { onClipboardChange(); }); };
    hotKey_->onHotKey = [this] { ErrorBox::guarded([this] { onHotKey(); }); };
    memory_.onEntryChanged = [this](const QString &caption, bool enabled) {
        lastDocumentAction_->setText(caption);
        lastDocumentAction_->setEnabled(enabled);
    };

    buildTrayMenu();
    idleIcon_ = programIcon();
    trayIcon_ = new QSystemTrayIcon(idleIcon_, this);
    trayIcon_->setObjectName(QStringLiteral("JvTrayIcon1"));
    trayIcon_->setContextMenu(trayMenu_);
    trayIcon_->show();

    alert_.setMaker([this] {
        auto alert = std::make_unique<DesktopAlert>(alertPicture());
        alert->onMessageClick = [this] { ErrorBox::guarded([this] { onAlertMessageClick(); }); };
        return alert;
    });

    connect(&lookupJobs_, &JobRunner::busyChanged, this, &TrayApplication::showBusy);

    restoreActivation();
}

TrayApplication::~TrayApplication()
{
    trayIcon_->hide();
    clipboard_->disable();
    hotKey_->deactivate();
}

void TrayApplication::showBusy(bool busy)
{
    if (busy && busyIcon_.isNull())
        busyIcon_ = busyProgramIcon();
    trayIcon_->setIcon(busy ? busyIcon_ : idleIcon_);
}

void TrayApplication::buildTrayMenu()
{
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("suiPopupMenu1"));
    auto item = [this](const QString &caption, const char *name, void (TrayApplication::*handler)()) {
        QAction *action = trayMenu_->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (handler)
            connect(action, &QAction::triggered, this,
                    [this, handler] { ErrorBox::guarded([&] { (this->*handler)(); }); });
        return action;
    };
    // A title: begins the menu, does nothing.
    QAction *title = item(QStringLiteral("TarVel náhledy"), "N1", nullptr);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    trayMenu_->addSeparator();
    item(QStringLiteral("vyhledat firmu"), "vyhledatfirmu1", &TrayApplication::findPartner);
    item(QStringLiteral("nastavení aplikace"), "nastavenaplikace1", &TrayApplication::openSettings);
    item(QStringLiteral("stručný popis"), "stpopis", &TrayApplication::showHelp);
    lastDocumentAction_ = item(QStringLiteral("poslední: "), "Posledn1", &TrayApplication::showLastDocument);
    lastDocumentAction_->setEnabled(false);
    trayMenu_->addSeparator();
    item(QStringLiteral("ukončit aplikaci"), "uu1", &TrayApplication::quit);
}

int TrayApplication::readSettingsDialogInteger(const QString &key, int defaultValue)
{
    const SettingsStore::Section section(settings_, StoredKeys::kDialogSection);
    return settings_.readInteger(key, defaultValue);
}

int TrayApplication::activationMode()
{
    return readSettingsDialogInteger(StoredKeys::kActivationMode, 1);
}

void TrayApplication::restoreActivation()
{
    const int mode = activationMode();
    const int code = settings_.readInteger(StoredKeys::kHotKey, 0);
    if (code != 0)
        hotKey_->setCode(static_cast<std::uint16_t>(code & 0xFFFF));
    ErrorBox::guarded([&] { applyActivationMode(mode, true); });
}

void TrayApplication::applyActivationMode(int mode, bool atStart)
{
    if (mode != 1) {
        clipboard_->disable();
        focusedTextReader();   // listening from now on, before the first press
        hotKey_->activate();
        return;
    }
    hotKey_->deactivate();
    // At start the clipboard is emptied first, so text copied before the start is never resolved.
    // If that fails, monitoring stays off until the settings command is next used. A clipboard
    // manager may put the old text straight back: it is read first, so that the refill is known.
    if (atStart) {
        std::optional<std::u16string> before = textBeforeStart();
        clipboard_->empty();
        managerRefill_.emptied(std::move(before));
    }
    clipboard_->enable();
}

// An owner that does not answer costs the reader's deadline. A clipboard that cannot be read here
// counts as one without text: the emptying then reports the failure, as it did without this read.
std::optional<std::u16string> TrayApplication::textBeforeStart() const
{
    try {
        return clipboard_->offeredText();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void TrayApplication::startUp()
{
    {
        const SettingsStore::Section section(settings_, StoredKeys::kDialogSection);
        companyNumber_ = settings_.readString(StoredKeys::kCompanyNumber, QString());
    }
    if (companyNumber_.isEmpty())
        ErrorBox::guarded([this] { openSettings(); });
}

void TrayApplication::onClipboardChange()
{
    const std::optional<std::u16string> text = clipboard_->offeredText();
    if (text && !managerRefill_.isRefill(text))
        process(trimmedControl(QString::fromStdU16String(*text)));
}

FocusedTextReader &TrayApplication::focusedTextReader()
{
    if (!focusedText_)
        focusedText_ = createFocusedTextReader();
    return *focusedText_;
}

void TrayApplication::onHotKey()
{
    process(trimmedControl(numberFromFocusedField(focusedTextReader())));
}

void TrayApplication::activateFromOutside()
{
    if (hotKey_->active())
        onHotKey();
}

void TrayApplication::findPartner()
{
    // The dialog puts the pick into partnerPick_ before it closes with result 1.
    PartnerSearchDialog *search = partnerSearch_.get();
    if (search && search->openModal() == 1)
        process(partnerPick_);
}

void TrayApplication::openSettings()
{
    // The command again while the dialog is open (an activation in its loop): it only comes to
    // the front; the activation is set up anew when the first opening ends.
    if (SettingsDialog *open = settingsDialog_.made(); open && open->isVisible()) {
        open->openModal();
        return;
    }
    hotKey_->deactivate();
    if (SettingsDialog *dialog = settingsDialog_.get())
        dialog->openModal();
    applyActivationMode(activationMode(), false);
}

void TrayApplication::showHelp()
{
    const QString help = QStringLiteral("mirvaklon.pdf");
    if (readSettingsDialogInteger(StoredKeys::kDisplayMode, 1) == 1) {
        closePreview();
        showPreview(help);
    } else {
        openFile(executableFolder() + help);
    }
}

void TrayApplication::showLastDocument()
{
    if (!memory_.lastNumber().isEmpty())
        process(memory_.lastNumber());
}

void TrayApplication::quit()
{
    if (quitRequested_)
        return;
    // A lookup still waiting is broken off now; its thread removes what it wrote.
    lookupJobs_.abandon();
    settings_.writeInteger(StoredKeys::kHotKey, hotKey_->code());
    // Set after the write: a refused one is shown and the command can be tried again.
    quitRequested_ = true;
    QCoreApplication::quit();
}

void TrayApplication::commitSettings()
{
    settings_.writeInteger(StoredKeys::kHotKey, hotKey_->code());
    if (SettingsDialog *dialog = settingsDialog_.made())
        dialog->saveCopyIfOpen();
}

void TrayApplication::writeDueSettingsSilently() noexcept
{
    if (!quitRequested_) {
        try {
            settings_.writeInteger(StoredKeys::kHotKey, hotKey_->code());
        } catch (...) {
        }
    }
    if (SettingsDialog *dialog = settingsDialog_.made())
        dialog->saveIfOpenSilently();
}

void TrayApplication::process(const QString &text)
{
    resolver_.process(text);
}

ResolverSettings TrayApplication::readSettings()
{
    return readStoredSwitches(settings_);
}

int TrayApplication::yearFormat()
{
    // The dialog's own state: until it is first opened, what it is built with.
    const SettingsDialog *dialog = settingsDialog_.made();
    return dialog ? dialog->yearFormat() : SettingsDialog::kBuiltInItemIndex;
}

void TrayApplication::closePreview()
{
    // A new activation replaces whatever the last one still waits for: nothing is shown for it.
    lookupJobs_.abandon();
    if (!previewWindow_)
        return;
    const QPointer<PreviewWindow> closed = previewWindow_;
    closed->requestClose();
    // An activation nested in the close may have shown a new window: that one stays referenced.
    if (previewWindow_ == closed)
        previewWindow_ = nullptr;
    // The closed window is destroyed here, before the caller goes on.
    PreviewWindow::processPendingEvents();
}

void TrayApplication::showCompanyCard(const QString &number)
{
    showPreview(number);
}

void TrayApplication::invoiceLookup(const QString &number, int displayMode)
{
    lookups_.invoice(number, displayMode);
}

void TrayApplication::orderLookup(const QString &number, int displayMode)
{
    lookups_.order(number, displayMode);
}

void TrayApplication::contractLookup(const QString &text)
{
    const int displayMode = readSettingsDialogInteger(StoredKeys::kDisplayMode, 1);
    if (!isInteger(text))
        return;
    lookups_.contract(text, displayMode);
}

std::optional<QString> TrayApplication::inputBox(const QString &text)
{
    NumberInputBox::takeOtherWindowsOffTop();
    NumberInputBox *box = inputBox_.get();
    return box ? box->ask(text) : std::nullopt;
}

void TrayApplication::onAlertMessageClick()
{
    alert_.get()->closeAlert();
    NumberInputBox::takeOtherWindowsOffTop();
    NumberInputBox *box = inputBox_.get();
    if (!box)
        return;
    // The text goes to the resolver as typed, blanks included.
    if (const std::optional<QString> typed = box->ask(memory_.lastInput()))
        process(*typed);
}

void TrayApplication::showPreview(const QString &text, SharedFile written)
{
    // The caller closed the last window, but an activation nested in that close may have shown
    // another one since: at most one window exists.
    while (previewWindow_)
        closePreview();
    previewRequest_ = text;
    auto *window = new PreviewWindow(this, settings_, previewRequest_, companyNumber_);
    window->setWrittenDocument(std::move(written));
    previewWindow_ = window;
    // A nested activation may show a new window while this one closes: that one stays referenced.
    connect(window, &PreviewWindow::closed, this, [this, window] {
        if (previewWindow_ == window)
            previewWindow_ = nullptr;
    });
    window->show();
}

bool TrayApplication::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TrayApplication::showNotFound(const QString &message)
{
    DesktopAlert *alert = alert_.get();
    alert->setMessageText(message);
    alert->showAlert();
}

DesktopAlert *TrayApplication::alert()
{
    return alert_.get();
}

PreviewWindow *TrayApplication::previewWindow() const
{
    return previewWindow_;
}
