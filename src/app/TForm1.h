#pragma once

#include "app/OnFirstUse.h"
#include "db/ZConnection.h"
#include "db/ZQuery.h"
#include "resolve/DocumentLookups.h"
#include "resolve/LastMemory.h"
#include "resolve/Presentation.h"
#include "resolve/Resolver.h"
#include "resolve/Routing.h"
#include "platform/FocusedText.h"
#include "settings/FormStorage.h"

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
class TForm4;
class TForm5;
class TForm6;

// The hidden main window (unit Unit1): owns the tray icon and menu, the clipboard monitor, the
// application hot key and the settings store, and carries the resolver Zpracuj. Never shown.
class TForm1 : public QWidget, private ResolverTargets, public Presentation {
    Q_OBJECT
public:
    // The platform parts are handed in so that a test can host the real form with real backends.
    // iniPath names the settings file at every access (the executable's own by default).
    TForm1(std::unique_ptr<ClipboardMonitor> clipboard, std::unique_ptr<HotKey> hotKey,
           std::function<QString()> iniPath = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    // The dialogs are made on first use by the makers start-up hands over (or handed in made).
    void setSettingsDialog(OnFirstUse<TForm4>::Maker make) { Form4.setMaker(std::move(make)); }
    void setSettingsDialog(TForm4 *dialog) { Form4.setExisting(dialog); }
    void setInputBox(OnFirstUse<TForm5>::Maker make) { Form5.setMaker(std::move(make)); }
    void setInputBox(TForm5 *box) { Form5.setExisting(box); }
    void setPartnerSearch(OnFirstUse<TForm6>::Maker make) { Form6.setMaker(std::move(make)); }
    void setPartnerSearch(TForm6 *dialog) { Form6.setExisting(dialog); }
    // The settings dialog if it has been made: at program end it saves while open.
    TForm4 *madeSettingsDialog() const { return Form4.made(); }

    // Start-up step after all forms exist: read the company number; an empty one opens the settings.
    void startUp();

    void Zpracuj(const QString &obsah);

    // Event handlers, named after their components.
    void FormCreate();
    void clpmChange();
    void JvApplicationHotKey1HotKey();
    void vyhledatfirmu1Click();
    void nastavenaplikace1Click();
    void stpopisClick();
    void Posledn1Click();
    void uu1Click();
    void JvDesktopAlert1MessageClick();

    // Fields
    QString firma;   // the configured company number
    QString ico;     // the preview request: a PDF file name or a company number
    QString hlico;   // the partner search's pick

    FormStorage FormStorage1;
    LastMemory memory;
    ZConnection ZConnection1;
    ZQuery ZQuery1{ZConnection1};

    // Components, named as on the form.
    std::unique_ptr<ClipboardMonitor> clpm;
    std::unique_ptr<HotKey> JvApplicationHotKey1;
    // The focused field of the program in front, read at each hot-key press. Made when the hot
    // key is first activated (at start in hot-key mode), so that it hears which field has the
    // focus from then on; in clipboard mode nobody asks every program for its focus reports.
    std::unique_ptr<FocusedTextReader> focusedText;
    QSystemTrayIcon *JvTrayIcon1 = nullptr;
    QMenu *suiPopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *vyhledatfirmu1 = nullptr;
    QAction *nastavenaplikace1 = nullptr;
    QAction *stpopis = nullptr;
    QAction *Posledn1 = nullptr;
    QAction *uu1 = nullptr;
    OnFirstUse<TForm4> Form4;
    OnFirstUse<TForm5> Form5;
    OnFirstUse<TForm6> Form6;   // after the settings store and the connection it uses
    OnFirstUse<DesktopAlert> JvDesktopAlert1;   // a window of its own: no owner

    // Reads the activation mode the way start-up and the settings command do.
    int activationMode();

    // Presentation
    void UkazNahled(const QString &text) override;
    bool OtevriSoubor(const QString &path) override;
    void showNotFound(const QString &message) override;

private:
    void buildTrayMenu();
    void applyActivationMode(int mode, bool atStart);
    FocusedTextReader &focusedTextReader();   // focusedText, made on first need
    int readTForm4Integer(const QString &key, int defaultValue);

    // ResolverTargets
    ResolverSettings readSettings() override;
    int yearFormat() override;
    void ZavriNahled() override;
    void showCompanyCard(const QString &number) override;
    void invoiceLookup(const QString &number, int displayMode) override;
    void orderLookup(const QString &number, int displayMode) override;
    void Smlouva(const QString &number) override;
    std::optional<QString> inputBox(const QString &text) override;

    Routing routing_;
    DocumentLookups lookups_;
    Resolver resolver_;
};
