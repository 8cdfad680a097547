#pragma once

#include "app/OnFirstUse.h"
#include "capture/ManagerRefill.h"
#include "jobs/JobRunner.h"
#include "resolve/DocumentLookups.h"
#include "resolve/LastMemory.h"
#include "resolve/Presentation.h"
#include "resolve/Resolver.h"
#include "platform/FocusedText.h"
#include "settings/SettingsStore.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class ClipboardMonitor;
class DesktopAlert;
class HotKey;
class QAction;
class QMenu;
class QSystemTrayIcon;
class SettingsDialog;
class NumberInputBox;
class PartnerSearchDialog;
class PreviewWindow;

// The hidden main window: owns the tray icon and menu, the clipboard monitor, the
// application hot key and the settings store, and carries the resolver (process()). Never shown.
class TrayApplication : public QWidget, private ResolverTargets, public Presentation {
    Q_OBJECT
public:
    // The platform parts are handed in so that a test can host the real form with real backends.
    // iniPath names the settings file at every access (the executable's own by default).
    TrayApplication(std::unique_ptr<ClipboardMonitor> clipboard, std::unique_ptr<HotKey> hotKey,
                    std::function<QString()> iniPath = {}, QWidget *parent = nullptr);
    ~TrayApplication() override;

    // The dialogs are made on first use by the makers start-up hands over (or handed in made).
    void setSettingsDialog(OnFirstUse<SettingsDialog>::Maker make)
    {
        settingsDialog_.setMaker(std::move(make));
    }
    void setSettingsDialog(SettingsDialog *dialog) { settingsDialog_.setExisting(dialog); }
    void setInputBox(OnFirstUse<NumberInputBox>::Maker make) { inputBox_.setMaker(std::move(make)); }
    void setInputBox(NumberInputBox *box) { inputBox_.setExisting(box); }
    void setPartnerSearch(OnFirstUse<PartnerSearchDialog>::Maker make)
    {
        partnerSearch_.setMaker(std::move(make));
    }
    void setPartnerSearch(PartnerSearchDialog *dialog) { partnerSearch_.setExisting(dialog); }
    // The settings dialog if it has been made: at program end it saves while open.
    SettingsDialog *madeSettingsDialog() const { return settingsDialog_.made(); }

    // Start-up step after all forms exist: read the company number; an empty one opens the settings.
    void startUp();

    void process(const QString &text);

    // What the tray menu, the clipboard, the hot key and the alert do; public so that a test can
    // act as the user.
    void onClipboardChange();
    void onHotKey();
    // A later start asked for the hot key's action ("--activate"): taken as a press of the hot key,
    // so only while the hot key is the activation (granted by the desktop or not).
    void activateFromOutside();
    void findPartner();
    void openSettings();
    void showHelp();
    void showLastDocument();
    // The exit command; also what a termination signal does. Once it has ended the loop, a further
    // call does nothing.
    void quit();
    void onAlertMessageClick();

    // At the session manager's save request (logout may follow with SIGKILL): the hot key and an
    // open settings dialog's values are written now; the dialog stays open.
    void commitSettings();
    // For an end by exit() inside the loop (Qt's X11 plugin when the X server is gone): what quit()
    // and the end after the loop would have written, with no window shown and no error thrown.
    void writeDueSettingsSilently() noexcept;

    // Reads the activation mode the way start-up and the settings command do.
    int activationMode();

    // Presentation
    void showPreview(const QString &text, SharedFile written = nullptr) override;
    bool openFile(const QString &path) override;
    void showNotFound(const QString &message) override;

    // The parts a dialog made elsewhere shares, and what tests look at.
    SettingsStore &settings() { return settings_; }
    QString &partnerPick() { return partnerPick_; }   // the partner search's pick
    const QString &previewRequest() const { return previewRequest_; }
    LastMemory &lastMemory() { return memory_; }
    JobRunner &lookupJobs() { return lookupJobs_; }
    ClipboardMonitor *clipboardMonitor() const { return clipboard_.get(); }
    HotKey *hotKey() const { return hotKey_.get(); }
    FocusedTextReader *madeFocusedTextReader() const { return focusedText_.get(); }
    DesktopAlert *alert();
    PreviewWindow *previewWindow() const;

private:
    void restoreActivation();
    void showBusy(bool busy);
    void buildTrayMenu();
    void applyActivationMode(int mode, bool atStart);
    std::optional<std::u16string> textBeforeStart() const;
    FocusedTextReader &focusedTextReader();   // focusedText_, made on first need
    int readSettingsDialogInteger(const QString &key, int defaultValue);

    // ResolverTargets
    ResolverSettings readSettings() override;
    int yearFormat() override;
    void closePreview() override;
    void showCompanyCard(const QString &number) override;
    void invoiceLookup(const QString &number, int displayMode) override;
    void orderLookup(const QString &number, int displayMode) override;
    void contractLookup(const QString &number) override;
    std::optional<QString> inputBox(const QString &text) override;

    QString companyNumber_;   // the configured company number
    QString previewRequest_;   // a PDF file name or a company number, read by the preview window
    QString partnerPick_;
    bool quitRequested_ = false;

    SettingsStore settings_;
    LastMemory memory_;
    JobRunner lookupJobs_;   // the lookups' database work; the newest activation wins

    std::unique_ptr<ClipboardMonitor> clipboard_;
    // A clipboard manager's putting back of the text the start emptied away: not resolved.
    ManagerRefill managerRefill_;
    std::unique_ptr<HotKey> hotKey_;
    // The focused field of the program in front, read at each hot-key press. Made when the hot
    // key is first activated (at start in hot-key mode), so that it hears which field has the
    // focus from then on; in clipboard mode nobody asks every program for its focus reports.
    std::unique_ptr<FocusedTextReader> focusedText_;
    QSystemTrayIcon *trayIcon_ = nullptr;
    QIcon idleIcon_;
    QIcon busyIcon_;   // made when a lookup first keeps the user waiting
    QMenu *trayMenu_ = nullptr;
    QAction *lastDocumentAction_ = nullptr;
    OnFirstUse<SettingsDialog> settingsDialog_;
    OnFirstUse<NumberInputBox> inputBox_;
    OnFirstUse<PartnerSearchDialog> partnerSearch_;   // after the settings store it uses
    OnFirstUse<DesktopAlert> alert_;   // a window of its own: no owner
    // The one open preview window, or none: set when a window is shown, cleared by its close.
    QPointer<PreviewWindow> previewWindow_;

    DocumentLookups lookups_;
    Resolver resolver_;
};
