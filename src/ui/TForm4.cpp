/*
 * Builds a fixed-size settings dialog, ties its controls to stored values and records a custom hot
 * key. The constructor creates the controls, links their tab order and then wraps them in getter
 * and setter pairs for the storage. Showing and hiding both run through setVisible, so exec()
 * returns only after closing() has run. Choosing the third activation mode starts capture: an
 * application-wide filter passes key presses to FormKeyDown until one is accepted, and its code
 * goes out through setHotKeyCode_. The capture flag, the filter and the red prompt are switched
 * together.
 */
#include "ui/TForm4.h"

#include "core/ErrorBox.h"
#include "ui/FormFont.h"
#include "settings/DialogStorage.h"
#include "ui/RadioGroup.h"
#include "ui/ShortcutText.h"
#include "ui/VirtualKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

const QString kCustomCaption = QStringLiteral("vlastní");
constexpr int kClientWidth = 215;
constexpr int kClientHeight = 467;
// The close button's distance from the right and bottom edges.
constexpr int kButtonRightGap = kClientWidth - (119 + 80);
// The gaps come to 467 - 459 = 8 below and 215 - 199 = 16 on the right. At the built size
// resizeEvent therefore puts the 80 by 35 button back at 215 - 16 - 80 = 119 and 467 - 8 - 35 =
// 424.
constexpr int kButtonBottomGap = kClientHeight - (424 + 35);

// With the caption on the left, the box sits at the right end of the rectangle. The callers all
// use x 24 and width 161, so the boxes line up at 185, which is also the right edge of Edit1 (104
// + 81).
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
    group->setItems(items);
    group->setItemIndex(TForm4::kBuiltInItemIndex);
    return group;
}

} // namespace

TForm4::TForm4(std::function<QString()> iniPath, std::function<void(std::uint16_t)> setHotKeyCode,
               QWidget *parent)
    : QDialog(parent), setHotKeyCode_(std::move(setHotKeyCode))
{
    setWindowTitle(QStringLiteral("TarVel náhledy - nastavení"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // Set before the controls exist; those without a font of their own inherit it.
    setFont(formFont(11));

    createControls();
    setTabOrderOfControls();
    // Must follow createControls, because the stored properties capture the control pointers by
    // value.
    storage_ = createStorage(std::move(iniPath));
    FormCreate();
}

TForm4::~TForm4()
{
    setKeyPreview(false);
}

void TForm4::createControls()
{
    // Created in the focus order, so that the first opening focuses CheckBox1.
    CheckBox1 = captionLeftCheckBox(QStringLiteral("Sledovat číslo faktury"), {24, 107, 161, 17}, false, this);
    RadioGroup1 = radioGroup(QStringLiteral(" Číslování faktur - rok "),
                             {QStringLiteral("na dvě místa"), QStringLiteral("na čtyři místa")},
                             {8, 36, 191, 65}, this);
    CheckBox2 = captionLeftCheckBox(QStringLiteral("Sledovat IČ - karta firmy"), {24, 130, 161, 17}, true, this);
    CheckBox3 = captionLeftCheckBox(QStringLiteral("Sledovat číslo objednávky"), {24, 153, 161, 17}, false, this);
    RadioGroup2 = radioGroup(QStringLiteral(" PDF zobrazit "),
                             {QStringLiteral("v nastavené aplikaci pro  PDF"),
                              QStringLiteral("v okně aplikace TarVel náhledy")},
                             {8, 224, 191, 65}, this);
    RadioGroup3 = radioGroup(QStringLiteral(" Aktivace klávesami "),
                             {QStringLiteral("CTRL+ALT+O"), QStringLiteral("CTRL+C (schránka)"), kCustomCaption},
                             {8, 295, 191, 90}, this);
    // Attached after radioGroup() has set the starting index, so building the group cannot change
    // the hot key or start a capture.
    RadioGroup3->onClick = [this] { RadioGroup3Click(); };

    JvTransparentButton1 = new QPushButton(QStringLiteral("zavřít"), this);
    JvTransparentButton1->setFlat(true);
    JvTransparentButton1->setFont(formFont(13));
    JvTransparentButton1->setGeometry(119, 424, 80, 35);
    // Enter in a field must not close the dialog: it has no default button.
    JvTransparentButton1->setAutoDefault(false);
    connect(JvTransparentButton1, &QPushButton::clicked, this, [this] { JvTransparentButton1Click(); });

    CheckBox4 = captionLeftCheckBox(QStringLiteral("Zobrazit pole pro vložení"), {24, 201, 161, 17}, false, this);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(104, 8, 81, 19);
    CheckBox5 = captionLeftCheckBox(QStringLiteral("Sledovat číslo smlouvy"), {24, 178, 161, 17}, false, this);

    Label2 = new QLabel(QStringLiteral("IČ firmy"), this);
    Label2->setFont(formFont(11, true));
    Label2->setGeometry(24, 8, 45, 13);

    Label1 = new QLabel(QStringLiteral("Stiskněte kombinaci kláves!"), this);
    Label1->setFont(formFont(13, true));
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);
    Label1->setGeometry(16, 391, 178, 16);
    // A child hidden explicitly stays hidden when the dialog is shown; only setCaptureMode brings
    // the prompt up.
    Label1->hide();
}

void TForm4::setTabOrderOfControls()
{
    // A radio group takes part through its buttons.
    const QList<QWidget *> order{CheckBox1, RadioGroup1, CheckBox2, CheckBox3, RadioGroup2,
                                 RadioGroup3, JvTransparentButton1, CheckBox4, Edit1, CheckBox5};
    auto first = [](QWidget *w) -> QWidget * {
        auto *g = qobject_cast<RadioGroup *>(w);
        return g ? g->button(0) : w;
    };
    auto last = [](QWidget *w) -> QWidget * {
        auto *g = qobject_cast<RadioGroup *>(w);
        return g ? g->button(int(g->Items().size()) - 1) : w;
    };
    // Links the last stop of each control to the first stop of the next. RadioGroup3 has three
    // items, so its button 2 leads to the close button, while the link into the group goes to
    // button 0.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(last(order[i - 1]), first(order[i]));
}

std::unique_ptr<DialogStorage> TForm4::createStorage(std::function<QString()> iniPath)
{
    auto checked = [](QCheckBox *box, const char *key) {
        return StoredProp::boolean(
            QString::fromLatin1(key), [box] { return box->isChecked(); }, [box](bool on) { box->setChecked(on); });
    };
    auto itemIndex = [](RadioGroup *group, const char *key) {
        return StoredProp::integer(
            QString::fromLatin1(key), [group] { return group->ItemIndex(); },
            [group](int index) { group->setItemIndex(index); });
    };
    // The order is the file's order; the mode comes before its captions so that stored captions
    // win over the caption the mode choice sets.
    std::vector<StoredProp> props;
    props.push_back(checked(CheckBox1, "CheckBox1_Checked"));
    props.push_back(checked(CheckBox2, "CheckBox2_Checked"));
    props.push_back(checked(CheckBox3, "CheckBox3_Checked"));
    props.push_back(itemIndex(RadioGroup1, "RadioGroup1_ItemIndex"));
    props.push_back(itemIndex(RadioGroup2, "RadioGroup2_ItemIndex"));
    props.push_back(itemIndex(RadioGroup3, "RadioGroup3_ItemIndex"));
    // Saves the captions as well as the index, since FormKeyDown writes the recorded combination
    // into the third one. The key code itself is not among these properties; it goes only to
    // setHotKeyCode_.
    props.push_back(StoredProp::list(
        QStringLiteral("RadioGroup3_Items"), [this] { return RadioGroup3->Items(); },
        [this](const QStringList &items) { RadioGroup3->setItems(items); }));
    props.push_back(checked(CheckBox4, "CheckBox4_Checked"));
    props.push_back(StoredProp::text(
        QStringLiteral("Edit1_Text"), [this] { return Edit1->text(); },
        [this](const QString &text) { Edit1->setText(text); }));
    props.push_back(checked(CheckBox5, "CheckBox5_Checked"));
    return std::make_unique<DialogStorage>(std::move(iniPath), QStringLiteral("TForm4"), std::move(props));
}

int TForm4::openModal()
{
    skipAtRestore_.clear();
    return exec();
}

int TForm4::openForNewCompany()
{
    Edit1->clear();
    // FormShow only ever disables the field, so an earlier opening with a number in it would
    // otherwise leave it locked here.
    Edit1->setEnabled(true);
    // Without this the restore in opening() would put the stored number back over the cleared
    // field, and FormShow would then disable it.
    skipAtRestore_ = QStringList{QStringLiteral("Edit1_Text")};
    const int result = exec();
    skipAtRestore_.clear();
    return result;
}

int TForm4::yearFormat() const
{
    return RadioGroup1->ItemIndex();
}

void TForm4::saveIfOpen()
{
    ErrorBox::guarded([this] { storage_->saveIfOpen(); });
}

void TForm4::setVisible(bool visible)
{
    // Acts only on a real change of visibility, so a repeated show or hide neither restores over
    // edits nor saves again. Both steps run before the base call, while the old state still holds.
    if (visible && !isVisible())
        opening();
    else if (!visible && isVisible())
        closing();
    QDialog::setVisible(visible);
}

void TForm4::opening()
{
    // Set before the restore, so a closing still reaches the save even if the restore failed.
    open_ = true;
    ErrorBox::guarded([this] { storage_->restore(skipAtRestore_); });
    // Has to come after the restore, because it tests the restored text.
    FormShow();
    moveToScreenCentre();
}

void TForm4::closing()
{
    // An error box shown by the save runs a nested loop; a second close request there must not
    // save again.
    if (!open_)
        return;
    open_ = false;
    ErrorBox::guarded([this] { storage_->save(); });
}

void TForm4::moveToScreenCentre()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // The frame is known only after the first showing; before it the client area is centred.
    const QSize outer = frameGeometry().size().expandedTo(size());
    // Centres on the whole screen, panels included. On a 1920 by 1080 screen at the origin the
    // centre is (959, 539), so a frameless 215 by 467 goes to (852, 306).
    move(s->geometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
}

void TForm4::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The close button is anchored to the bottom right corner.
    JvTransparentButton1->move(width() - kButtonRightGap - JvTransparentButton1->width(),
                               height() - kButtonBottomGap - JvTransparentButton1->height());
}

void TForm4::setCaptureMode(bool on)
{
    zachytKlaves_ = on;
    setKeyPreview(on);
    Label1->setVisible(on);
}

// keyPreview_ mirrors whether the filter is installed, which lets the destructor pass false
// whether or not a capture is running.
void TForm4::setKeyPreview(bool on)
{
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

bool TForm4::eventFilter(QObject *watched, QEvent *event)
{
    // The application filter also sees events sent to windows and other objects that are not
    // widgets; the type test makes the cast below valid.
    if (keyPreview_ && event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *target = static_cast<QWidget *>(watched);
        // A press the focused control ignores travels up to its parents and passes here again;
        // a recorded press has already left capture mode, a passed-over one changes nothing.
        if (target == this || isAncestorOf(target))
            FormKeyDown(static_cast<QKeyEvent *>(event));
    }
    // The press goes on to the focused control even when it has just been recorded.
    return QDialog::eventFilter(watched, event);
}

void TForm4::FormCreate()
{
    zachytKlaves_ = false;
}

void TForm4::FormShow()
{
    if (!Edit1->text().isEmpty())
        Edit1->setEnabled(false);
}

void TForm4::RadioGroup3Click()
{
    ErrorBox::guarded([this] {
        switch (RadioGroup3->ItemIndex()) {
        case 0:
        case 1:
            // Leaving the custom mode ends a capture in progress, and the caption below loses any
            // combination recorded earlier.
            setCaptureMode(false);
            setHotKeyCode_(ShortcutText::kCtrlAltO);
            RadioGroup3->setItemText(2, kCustomCaption);
            break;
        case 2:
            setCaptureMode(true);
            break;
        default:
            break;
        }
    });
}

void TForm4::FormKeyDown(QKeyEvent *event)
{
    ErrorBox::guarded([this, event] {
        const Qt::KeyboardModifiers mods = event->modifiers();
        ShortcutText::Recorded recorded;
        // A press that record() turns down leaves capture mode on, so the prompt stays and the
        // next press is tried.
        if (!ShortcutText::record(virtualKeyOf(*event), mods.testFlag(Qt::ShiftModifier),
                                  mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::AltModifier), recorded))
            return;
        // Built from the bare caption each time, so a new recording replaces the old text in
        // brackets instead of adding to it.
        RadioGroup3->setItemText(2, kCustomCaption + QStringLiteral(" (") + recorded.text + QLatin1Char(')'));
        setHotKeyCode_(recorded.code);
        setCaptureMode(false);
    });
}

void TForm4::JvTransparentButton1Click()
{
    // close() ends in QDialog's reject(), so exec() gives 0 and the hiding saves through
    // setVisible like every other way out.
    close();
}
