/*
 * Ties the tray icon, its menu, the clipboard monitor and the hot key to the resolver. Text from
 * these sources goes through Zpracuj() to resolver_, which is built on this form; lookup methods
 * here pass numbers on to lookups_, and results appear in a preview window, an alert or an
 * external program. Clipboard and hot key are alternatives: activation mode 1 means the clipboard,
 * any other value the hot key. The constructor sets up that mode, while startUp() loads the
 * company number and asks for it if none is stored.
 */
#include "TForm1.h"

#include "capture/CisloZVyberu.h"
#include "core/ErrorBox.h"
#include "core/ProgramFolder.h"
#include "resolve/NumberRules.h"
#include "resolve/StoredSwitches.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "settings/SettingsPath.h"
#include "ui/AppIcon.h"
#include "ui/TForm3.h"
#include "ui/DesktopAlert.h"
#include "ui/TForm4.h"
#include "ui/TForm5.h"
#include "ui/TForm6.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QUrl>
#include <QFont>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {
const QString kTForm4 = QStringLiteral("TForm4");

// Clipboard and hot-key texts lose leading and trailing characters up to U+0020.
QString trimmedControl(const QString &text)
{
    // QString::trimmed() would not do the same: it also strips a no-break space and leaves control
    // characters such as U+0001. Here "\t 123\r\n" becomes "123", and text made only of such
    // characters becomes empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

TForm1::TForm1(std::unique_ptr<ClipboardMonitor> clipboard, std::unique_ptr<HotKey> hotKey,
               std::function<QString()> iniPath, QWidget *parent)
    : QWidget(parent),
      FormStorage1(iniPath ? std::move(iniPath) : std::function<QString()>(settingsFilePath), QStringLiteral("TForm1")),
      clpm(std::move(clipboard)),
      JvApplicationHotKey1(std::move(hotKey)),
      routing_(FormStorage1, ZConnection1),
      lookups_({routing_, ZConnection1, ZQuery1, memory, *this, firma,
                [this] {
                    if (TForm4 *dialog = Form4.get())
                        dialog->openForNewCompany();
                },
                SlozkaProgramu}),
      resolver_(*this, memory, [] { return QDate::currentDate(); })
{
    setWindowTitle(QStringLiteral("Tarvel náhledy"));
    // The form owns the tray objects and handlers but is no visible window; with this attribute
    // even a show() puts nothing on the screen.
    setAttribute(Qt::WA_DontShowOnScreen);

    clpm->onChange = [this] { ErrorBox::guarded([this] { clpmChange(); }); };
    JvApplicationHotKey1->onHotKey = [this] { ErrorBox::guarded([this] { JvApplicationHotKey1HotKey(); }); };
    memory.onEntryChanged = [this](const QString &caption, bool enabled) {
        Posledn1->setText(caption);
        Posledn1->setEnabled(enabled);
    };

    buildTrayMenu();
    JvTrayIcon1 = new QSystemTrayIcon(programIcon(), this);
    JvTrayIcon1->setContextMenu(suiPopupMenu1);
    JvTrayIcon1->show();

    JvDesktopAlert1.setMaker([this] {
        auto alert = std::make_unique<DesktopAlert>(alertPicture());
        alert->onMessageClick = [this] { ErrorBox::guarded([this] { JvDesktopAlert1MessageClick(); }); };
        return alert;
    });

    // This stays last: it switches on the clipboard or the hot key, whose handlers rely on the
    // callbacks, menu and alert maker set up above.
    FormCreate();
}

TForm1::~TForm1()
{
    // The sources are switched off while all members still exist, because their callbacks reach
    // into the resolver and the lookups.
    JvTrayIcon1->hide();
    clpm->disable();
    JvApplicationHotKey1->deactivate();
}

void TForm1::buildTrayMenu()
{
    suiPopupMenu1 = new QMenu(this);
    auto item = [this](const QString &caption, void (TForm1::*handler)()) {
        QAction *action = suiPopupMenu1->addAction(caption);
        // An entry without a handler gets no connection, so choosing it has no effect.
        if (handler)
            connect(action, &QAction::triggered, this, [this, handler] { ErrorBox::guarded([&] { (this->*handler)(); }); });
        return action;
    };
    N1 = item(QStringLiteral("TarVel náhledy"), nullptr);   // a title: begins the menu, does nothing
    QFont title = N1->font();
    title.setBold(true);
    N1->setFont(title);
    suiPopupMenu1->addSeparator();   // N3
    vyhledatfirmu1 = item(QStringLiteral("vyhledat firmu"), &TForm1::vyhledatfirmu1Click);
    nastavenaplikace1 = item(QStringLiteral("nastavení aplikace"), &TForm1::nastavenaplikace1Click);
    stpopis = item(QStringLiteral("stručný popis"), &TForm1::stpopisClick);
    Posledn1 = item(QStringLiteral("poslední: "), &TForm1::Posledn1Click);
    Posledn1->setEnabled(false);
    suiPopupMenu1->addSeparator();   // N2
    uu1 = item(QStringLiteral("ukončit aplikaci"), &TForm1::uu1Click);
}

int TForm1::readTForm4Integer(const QString &key, int defaultValue)
{
    // The section is state of FormStorage1 shared by all its readers, so it is switched for this
    // one read and then reset. Otherwise later accesses, such as that to Hotkey in FormCreate(),
    // would go to the TForm4 section.
    FormStorage1.setIniSection(kTForm4);
    const int value = FormStorage1.ReadInteger(key, defaultValue);
    FormStorage1.setIniSection(QString());
    return value;
}

int TForm1::activationMode()
{
    // With nothing stored the default of 1 selects clipboard monitoring.
    return readTForm4Integer(QStringLiteral("RadioGroup3_ItemIndex"), 1);
}

void TForm1::FormCreate()
{
    const int mode = activationMode();
    const int code = FormStorage1.ReadInteger(QStringLiteral("Hotkey"), 0);
    // A stored 0, or no entry, leaves the hot key's own code in place. Otherwise the low 16 bits
    // are used: 0x10041 becomes 0x0041.
    if (code != 0)
        JvApplicationHotKey1->setCode(static_cast<std::uint16_t>(code & 0xFFFF));
    ErrorBox::guarded([&] { applyActivationMode(mode, true); });
}

void TForm1::applyActivationMode(int mode, bool atStart)
{
    // In both branches the other source is switched off before the chosen one is switched on, so a
    // single copy or key press is not handled twice.
    if (mode != 1) {
        clpm->disable();
        focusedTextReader();   // listening from now on, before the first press
        JvApplicationHotKey1->activate();
        return;
    }
    JvApplicationHotKey1->deactivate();
    // At start the clipboard is emptied first, so text copied before the start is never resolved.
    // If that fails, monitoring stays off until the settings command is next used.
    if (atStart)
        clpm->empty();
    clpm->enable();
}

void TForm1::startUp()
{
    FormStorage1.setIniSection(kTForm4);
    firma = FormStorage1.ReadString(QStringLiteral("Edit1_Text"), QString());
    FormStorage1.setIniSection(QString());
    // An empty number opens the settings just as the menu command does, which also applies the
    // activation mode again when the dialog closes.
    if (firma.isEmpty())
        ErrorBox::guarded([this] { nastavenaplikace1Click(); });
}

void TForm1::clpmChange()
{
    if (const std::optional<std::u16string> text = clpm->offeredText())
        Zpracuj(trimmedControl(QString::fromStdU16String(*text)));
}

FocusedTextReader &TForm1::focusedTextReader()
{
    // Created on the first call and then reused, so whatever it has been listening to since
    // activation is still there at the key press.
    if (!focusedText)
        focusedText = createFocusedTextReader();
    return *focusedText;
}

void TForm1::JvApplicationHotKey1HotKey()
{
    Zpracuj(trimmedControl(CisloZVyberu(focusedTextReader())));
}

void TForm1::vyhledatfirmu1Click()
{
    // The dialog puts the pick into hlico before it closes with result 1.
    TForm6 *search = Form6.get();
    if (search && search->openModal() == 1)
        Zpracuj(hlico);
}

void TForm1::nastavenaplikace1Click()
{
    // The hot key is off while the modal dialog is open, so a press cannot start a lookup behind
    // it. The mode is read again afterwards because the dialog may have changed it; passing false
    // leaves the clipboard's present content alone.
    JvApplicationHotKey1->deactivate();
    if (TForm4 *dialog = Form4.get())
        dialog->openModal();
    applyActivationMode(activationMode(), false);
}

void TForm1::stpopisClick()
{
    const QString help = QStringLiteral("mirvaklon.pdf");
    // Value 1 shows the description in the program's own preview, which gets the bare file name;
    // any other value opens it externally by its full path. The name is appended directly, so
    // SlozkaProgramu() must end in a separator.
    if (readTForm4Integer(QStringLiteral("RadioGroup2_ItemIndex"), 1) == 1) {
        ZavriNahled();
        UkazNahled(help);
    } else {
        OtevriSoubor(SlozkaProgramu() + help);
    }
}

void TForm1::Posledn1Click()
{
    if (!memory.PosledniCislo().isEmpty())
        Zpracuj(memory.PosledniCislo());
}

void TForm1::uu1Click()
{
    // The key code is stored before quit() asks the event loop to end; FormCreate() reads it back
    // at the next start.
    FormStorage1.WriteInteger(QStringLiteral("Hotkey"), JvApplicationHotKey1->code());
    QCoreApplication::quit();
}

void TForm1::Zpracuj(const QString &obsah)
{
    // Common entry for every source. Clipboard and hot-key texts arrive trimmed; a typed text, a
    // search pick or the remembered number comes as it is.
    resolver_.Zpracuj(obsah);
}

ResolverSettings TForm1::readSettings()
{
    return readStoredSwitches(FormStorage1);
}

int TForm1::yearFormat()
{
    // The dialog's own state: until it is first opened, what it is built with.
    const TForm4 *dialog = Form4.made();
    // made() is used and not get(), so merely asking for the format does not build the dialog.
    return dialog ? dialog->yearFormat() : TForm4::kBuiltInItemIndex;
}

void TForm1::ZavriNahled()
{
    if (!OknoNahledu)
        return;
    // Close() can run other handlers, so the window being closed is remembered apart from the
    // member, which may name a different window afterwards. The QPointer turns null if the window
    // is deleted meanwhile.
    const QPointer<TForm3> closed = OknoNahledu;
    closed->Close();
    // An activation nested in the close may have shown a new window: that one stays referenced.
    if (OknoNahledu == closed)
        OknoNahledu = nullptr;
    // The closed window is destroyed here, before the caller goes on.
    TForm3::processPendingEvents();
}

void TForm1::showCompanyCard(const QString &number)
{
    UkazNahled(number);
}

void TForm1::invoiceLookup(const QString &number, int displayMode)
{
    lookups_.invoice(number, displayMode);
}

void TForm1::orderLookup(const QString &number, int displayMode)
{
    lookups_.order(number, displayMode);
}

void TForm1::Smlouva(const QString &obsah)
{
    const int displayMode = readTForm4Integer(QStringLiteral("RadioGroup2_ItemIndex"), 1);
    // Text that JeCislo() does not accept is dropped without a message.
    if (!JeCislo(obsah))
        return;
    lookups_.contract(obsah, displayMode);
}

std::optional<QString> TForm1::inputBox(const QString &text)
{
    TForm5::NormalizeTopMosts();
    TForm5 *box = Form5.get();
    return box ? box->ask(text) : std::nullopt;
}

void TForm1::JvDesktopAlert1MessageClick()
{
    // The click comes from the alert itself, so the window exists and get() cannot be null here.
    // It is closed before the input box opens.
    JvDesktopAlert1.get()->closeAlert();
    TForm5::NormalizeTopMosts();
    TForm5 *box = Form5.get();
    if (!box)
        return;
    // The text goes to the resolver as typed, blanks included.
    if (const std::optional<QString> typed = box->ask(memory.PosledniVstup()))
        Zpracuj(*typed);
}

void TForm1::UkazNahled(const QString &text)
{
    // The caller closed the last window, but an activation nested in that close may have shown
    // another one since: at most one window exists.
    while (OknoNahledu)
        ZavriNahled();
    // The text is either a company number, from showCompanyCard(), or a file name, from
    // stpopisClick(). It is stored first because the new window is built from ico.
    ico = text;
    auto *window = new TForm3(this, FormStorage1, ico, firma);
    OknoNahledu = window;
    window->show();
}

bool TForm1::OtevriSoubor(const QString &path)
{
    // fromLocalFile() keeps characters such as # and % as part of the path, where parsing the text
    // as a URL would give them a meaning. True means the request was handed over, not that the
    // document is on the screen.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TForm1::showNotFound(const QString &message)
{
    // The first message builds the alert window, later ones reuse it; the text is set before it is
    // shown, so the previous message does not appear.
    DesktopAlert *alert = JvDesktopAlert1.get();
    alert->setMessageText(message);
    alert->showAlert();
}
