/*
 * Builds a settings dialog from hand-placed controls and ties them to entries of the settings file
 * through a DialogStorage. Showing and hiding both pass through setVisible, which restores the
 * controls before the window appears and stores them before it goes; open_ marks the span between.
 * A changed activation mode, picked or restored, reaches onActivationChoice, which either hands
 * over a fixed hot key code or starts recording. While recording, an application-wide event filter
 * passes the dialog's key presses to onKeyDown until one forms a combination. The controls must be
 * created before the storage, whose accessors capture pointers to them.
 */
#include "ui/SettingsDialog.h"
#include "ui/MonitorPlace.h"

#include "ui/ObjectNames.h"
#include "core/ErrorBox.h"
#include "ui/DialogLoop.h"
#include "ui/FormFont.h"
#include "settings/DialogStorage.h"
#include "settings/StoredKeys.h"
#include "ui/RadioGroup.h"
#include "keys/ShortcutText.h"
#include "keys/KeyEventCodes.h"
#include "platform/KeyboardLevels.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

// Also the stem of a recorded caption: onKeyDown appends the combination in brackets, and choosing
// item 0 or 1 puts this plain text back.
const QString kCustomCaption = QStringLiteral("vlastní");
constexpr int kClientWidth = 215;
constexpr int kClientHeight = 467;
// The close button's distance from the right and bottom edges.
constexpr int kButtonRightGap = kClientWidth - (119 + 80);
// The gaps come to 215 - 199 = 16 and 467 - 459 = 8. At the built size resizeEvent therefore puts
// the button at 215 - 16 - 80 = 119 and 467 - 8 - 35 = 424, the place createControls gives it;
// change both together.
constexpr int kButtonBottomGap = kClientHeight - (424 + 35);

QCheckBox *captionLeftCheckBox(const QString &text, const QRect &place, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    // Right-to-left puts the caption before the box.
    box->setLayoutDirection(Qt::RightToLeft);
    box->setGeometry(place);
    box->setChecked(checked);
    return box;
}

RadioGroup *radioGroup(const QString &caption, const QStringList &items, const QRect &place, QWidget *parent)
{
    auto *group = new RadioGroup(caption, parent);
    group->setGeometry(place);
    // The items go in before the index: RadioGroup turns an index outside its items into -1, so on
    // a still empty group the built-in choice would be lost.
    group->setItems(items);
    group->setItemIndex(SettingsDialog::kBuiltInItemIndex);
    return group;
}

}   // namespace

SettingsDialog::SettingsDialog(std::function<QString()> iniPath,
                               std::function<void(std::uint16_t)> setHotKeyCode, QWidget *parent) :
    QDialog(parent),
    setHotKeyCode_(std::move(setHotKeyCode))
{
    setWindowTitle(QStringLiteral("TarVel náhledy - nastavení"));
    // CustomizeWindowHint switches off the default title bar hints, so the title and the close box
    // have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFont(formFont(11));

    createControls();
    setTabOrderOfControls();
    storage_ = createStorage(std::move(iniPath));
    stopRecording();
}

SettingsDialog::~SettingsDialog()
{
    setKeyPreview(false);
}

void SettingsDialog::createControls()
{
    // Created in the focus order, so that the first opening focuses invoiceCheck_.
    invoiceCheck_ =
        captionLeftCheckBox(QStringLiteral("Sledovat číslo faktury"), {24, 107, 161, 17}, false, this);
    yearFormatGroup_ = radioGroup(QStringLiteral(" Číslování faktur - rok "),
                                  {QStringLiteral("na dvě místa"), QStringLiteral("na čtyři místa")},
                                  {8, 36, 191, 65}, this);
    cardCheck_ =
        captionLeftCheckBox(QStringLiteral("Sledovat IČ - karta firmy"), {24, 130, 161, 17}, true, this);
    orderCheck_ =
        captionLeftCheckBox(QStringLiteral("Sledovat číslo objednávky"), {24, 153, 161, 17}, false, this);
    displayGroup_ = radioGroup(
        QStringLiteral(" PDF zobrazit "),
        {QStringLiteral("v nastavené aplikaci pro  PDF"), QStringLiteral("v okně aplikace TarVel náhledy")},
        {8, 224, 191, 65}, this);
    activationGroup_ =
        radioGroup(QStringLiteral(" Aktivace klávesami "),
                   {QStringLiteral("CTRL+ALT+O"), QStringLiteral("CTRL+C (schránka)"), kCustomCaption},
                   {8, 295, 191, 90}, this);
    // Attached only after radioGroup() has set the built-in index, so building the dialog neither
    // sets a hot key nor starts recording. From here on a restore that changes the index runs the
    // handler just as a click does.
    activationGroup_->onClick = [this] { onActivationChoice(); };

    closeButton_ = new QPushButton(QStringLiteral("zavřít"), this);
    closeButton_->setFlat(true);
    closeButton_->setFont(formFont(13));
    closeButton_->setGeometry(119, 424, 80, 35);
    // Enter in a field must not close the dialog: it has no default button.
    closeButton_->setAutoDefault(false);
    connect(closeButton_, &QPushButton::clicked, this, [this] { onCloseButton(); });

    inputBoxCheck_ =
        captionLeftCheckBox(QStringLiteral("Zobrazit pole pro vložení"), {24, 201, 161, 17}, false, this);
    companyEdit_ = new QLineEdit(this);
    companyEdit_->setGeometry(104, 8, 81, 19);
    contractCheck_ =
        captionLeftCheckBox(QStringLiteral("Sledovat číslo smlouvy"), {24, 178, 161, 17}, false, this);

    companyLabel_ = new QLabel(QStringLiteral("IČ firmy"), this);
    companyLabel_->setFont(formFont(11, true));
    companyLabel_->setGeometry(24, 8, 45, 13);

    recordingLabel_ = new QLabel(QStringLiteral("Stiskněte kombinaci kláves!"), this);
    recordingLabel_->setFont(formFont(13, true));
    QPalette red = recordingLabel_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    recordingLabel_->setPalette(red);
    recordingLabel_->setGeometry(16, 391, 178, 16);
    // An explicitly hidden child stays hidden when its parent is shown, so the prompt appears only
    // through setCaptureMode.
    recordingLabel_->hide();
    setObjectNames({{companyLabel_, "Label2"},
                    {companyEdit_, "Edit1"},
                    {yearFormatGroup_, "RadioGroup1"},
                    {invoiceCheck_, "CheckBox1"},
                    {cardCheck_, "CheckBox2"},
                    {orderCheck_, "CheckBox3"},
                    {inputBoxCheck_, "CheckBox4"},
                    {contractCheck_, "CheckBox5"},
                    {displayGroup_, "RadioGroup2"},
                    {activationGroup_, "RadioGroup3"},
                    {recordingLabel_, "Label1"},
                    {closeButton_, "JvTransparentButton1"}});
}

void SettingsDialog::setTabOrderOfControls()
{
    // A radio group takes part through its buttons.
    const QList<QWidget *> order{invoiceCheck_, yearFormatGroup_, cardCheck_,   orderCheck_,
                                 displayGroup_, activationGroup_, closeButton_, inputBoxCheck_,
                                 companyEdit_,  contractCheck_};
    // The focus chain enters a group at its first button and leaves it from its last; the links
    // between a group's own buttons are made by RadioGroup. For example, cardCheck_ is linked
    // behind button 1 of yearFormatGroup_, not behind the group frame.
    auto first = [](QWidget *w) -> QWidget * {
        auto *g = qobject_cast<RadioGroup *>(w);
        return g ? g->button(0) : w;
    };
    auto last = [](QWidget *w) -> QWidget * {
        auto *g = qobject_cast<RadioGroup *>(w);
        return g ? g->button(int(g->items().size()) - 1) : w;
    };
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(last(order[i - 1]), first(order[i]));
}

std::unique_ptr<DialogStorage> SettingsDialog::createStorage(std::function<QString()> iniPath)
{
    auto checked = [](QCheckBox *box, QLatin1String key) {
        return StoredProp::boolean(
            key, [box] { return box->isChecked(); }, [box](bool on) { box->setChecked(on); });
    };
    // An index read from the file needs no range check here: setItemIndex takes a value such as 7
    // in a group of two as -1, none selected.
    auto itemIndex = [](RadioGroup *group, QLatin1String key) {
        return StoredProp::integer(
            key, [group] { return group->itemIndex(); }, [group](int index) { group->setItemIndex(index); });
    };
    // The order is the file's order; the mode comes before its captions so that stored captions
    // win over the caption the mode choice sets.
    std::vector<StoredProp> props;
    props.push_back(checked(invoiceCheck_, StoredKeys::kInvoiceSwitch));
    props.push_back(checked(cardCheck_, StoredKeys::kCardSwitch));
    props.push_back(checked(orderCheck_, StoredKeys::kOrderSwitch));
    props.push_back(itemIndex(yearFormatGroup_, StoredKeys::kYearFormat));
    props.push_back(itemIndex(displayGroup_, StoredKeys::kDisplayMode));
    props.push_back(itemIndex(activationGroup_, StoredKeys::kActivationMode));
    // setItems keeps the selected index and does not run onClick, so restoring the captions cannot
    // trigger the mode choice a second time. A stored list shorter than the selection moves it to
    // the last item: with mode 2 and two captions the index becomes 1.
    props.push_back(StoredProp::list(
        StoredKeys::kActivationCaptions, [this] { return activationGroup_->items(); },
        [this](const QStringList &items) { activationGroup_->setItems(items); }));
    props.push_back(checked(inputBoxCheck_, StoredKeys::kInputBoxSwitch));
    props.push_back(StoredProp::text(
        StoredKeys::kCompanyNumber, [this] { return companyEdit_->text(); },
        [this](const QString &text) { companyEdit_->setText(text); }));
    props.push_back(checked(contractCheck_, StoredKeys::kContractSwitch));
    return std::make_unique<DialogStorage>(std::move(iniPath), StoredKeys::kDialogSection, std::move(props));
}

int SettingsDialog::openModal()
{
    // An ordinary opening restores the company number too, so no name may be left in the skip
    // list.
    skipAtRestore_.clear();
    return runDialogLoop(*this);
}

int SettingsDialog::openForNewCompany()
{
    // Asked for while open (by an activation in its loop), the dialog only comes to the front:
    // the field keeps what is typed in it.
    if (!isVisible()) {
        companyEdit_->clear();
        companyEdit_->setEnabled(true);
        // Leaving the stored number out of the restore keeps the field empty, and onShow disables
        // the field only when it holds text, so it stays open for typing. The list must be set
        // before the loop shows the dialog, because opening() reads it then.
        skipAtRestore_ = QStringList{StoredKeys::kCompanyNumber};
    }
    const int result = runDialogLoop(*this);
    skipAtRestore_.clear();
    return result;
}

int SettingsDialog::yearFormat() const
{
    // Read from the control, not from the file, so a new choice counts at once, before the dialog
    // is closed and saved. Index 1 is the four-digit item.
    return yearFormatGroup_->itemIndex();
}

void SettingsDialog::saveIfOpen()
{
    ErrorBox::guarded([this] { storage_->saveIfOpen(); });
}

void SettingsDialog::saveIfOpenSilently() noexcept
{
    // ErrorBox is bypassed because it could open a window. Everything is caught, since an
    // exception leaving a noexcept function would end the program through std::terminate.
    try {
        storage_->saveIfOpen();
    } catch (...) {
    }
}

void SettingsDialog::saveCopyIfOpen()
{
    ErrorBox::guarded([this] { storage_->saveCopyIfOpen(); });
}

void SettingsDialog::setVisible(bool visible)
{
    // The base call comes last, so isVisible() still tells the old state here and a repeated show
    // or hide runs neither step. It also stays true during the save, which is why closing() needs
    // its own flag against a second request.
    if (visible && !isVisible())
        opening();
    else if (!visible && isVisible())
        closing();
    QDialog::setVisible(visible);
}

void SettingsDialog::opening()
{
    open_ = true;
    ErrorBox::guarded([this] { storage_->restore(skipAtRestore_); });
    // Must follow the restore, because it judges the company number just read from the file.
    onShow();
    moveToScreenCentre();
}

void SettingsDialog::closing()
{
    // An error box shown by the save runs a nested loop; a second close request there must not
    // save again.
    if (!open_)
        return;
    open_ = false;
    ErrorBox::guarded([this] { storage_->save(); });
}

void SettingsDialog::moveToScreenCentre()
{
    // With no screen found the dialog stays where it is.
    const QScreen *s = MonitorPlace::monitorFor(*this);
    if (!s)
        return;
    // The frame is known only after the first showing; before it the client area is centred.
    const QSize outer = frameGeometry().size().expandedTo(size());
    move(MonitorPlace::centred(s->geometry(), outer));
}

// The constructor fixes the size before closeButton_ exists. Qt holds back the resize event of a
// hidden widget until it is shown, so the pointer is set by the time this runs.
void SettingsDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The close button is anchored to the bottom right corner.
    closeButton_->move(width() - kButtonRightGap - closeButton_->width(),
                       height() - kButtonBottomGap - closeButton_->height());
}

void SettingsDialog::setCaptureMode(bool on)
{
    recordingKeys_ = on;
    setKeyPreview(on);
    recordingLabel_->setVisible(on);
}

void SettingsDialog::setKeyPreview(bool on)
{
    // Makes repeated calls harmless: the destructor can switch the preview off without knowing
    // whether a recording was still running.
    if (on == keyPreview_)
        return;
    keyPreview_ = on;
    // An application-wide filter sees a key press before the focused control does; it never
    // consumes the press.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // An application-wide filter also sees key presses sent to the window object behind the
    // dialog, which is no QWidget. The type check keeps the cast below valid.
    if (keyPreview_ && event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *target = static_cast<QWidget *>(watched);
        // A press the focused control ignores travels up to its parents and passes here again;
        // a recorded press has already left capture mode, a passed-over one changes nothing.
        if (target == this || isAncestorOf(target))
            onKeyDown(static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::stopRecording()
{
    recordingKeys_ = false;
}

void SettingsDialog::onShow()
{
    // This only disables the field; enabling it again is left to openForNewCompany.
    if (!companyEdit_->text().isEmpty())
        companyEdit_->setEnabled(false);
}

void SettingsDialog::onActivationChoice()
{
    ErrorBox::guarded([this] {
        switch (activationGroup_->itemIndex()) {
        case 0:
        case 1:
            // Both fixed modes end a running recording, hand over the same code and drop a
            // recorded combination from the third caption.
            setCaptureMode(false);
            setHotKeyCode_(ShortcutText::kCtrlAltO);
            activationGroup_->setItemText(2, kCustomCaption);
            break;
        // No code is handed over yet: the hot key stays as it was until onKeyDown records a
        // combination.
        case 2: setCaptureMode(true); break;
        default: break;
        }
    });
}

void SettingsDialog::onKeyDown(QKeyEvent *event)
{
    ErrorBox::guarded([this, event] {
        const Qt::KeyboardModifiers mods = event->modifiers();
        // AltGr is Ctrl+Alt on Windows, and so it is recorded; Qt on X11 reports it apart.
        const bool altGr = mods.testFlag(Qt::GroupSwitchModifier);
        const int virtualKey =
            virtualKeyOf(*event, keyLevelsOf(event->nativeScanCode(), event->nativeModifiers()));
        ShortcutText::Recorded recorded;
        // AltGr+K, for example, is passed on with Ctrl and Alt set and Shift clear. A press that
        // record() refuses returns here with the recording still on and the prompt still showing,
        // so the user can simply try again.
        if (!ShortcutText::record(virtualKey, mods.testFlag(Qt::ShiftModifier),
                                  mods.testFlag(Qt::ControlModifier) || altGr,
                                  mods.testFlag(Qt::AltModifier) || altGr, recorded))
            return;
        // The caption is one of the items that the storage saves, so the combination's text is
        // kept in the file along with the other captions.
        activationGroup_->setItemText(2, kCustomCaption + QStringLiteral(" (") + recorded.text +
                                             QLatin1Char(')'));
        setHotKeyCode_(recorded.code);
        // Ends the recording only after the code is handed over; an exception from setHotKeyCode_
        // would leave it running.
        setCaptureMode(false);
    });
}

void SettingsDialog::onCloseButton()
{
    // Nothing is saved here: closing hides the dialog, and setVisible does the saving for this
    // button as for the other ways out.
    close();
}
