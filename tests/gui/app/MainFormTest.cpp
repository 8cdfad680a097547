// The real main form with its real X11 clipboard and hot key, on the test session's display.
#include "Display.h"
#include "FindChild.h"
#include "Process.h"
#include "app/TrayApplication.h"
#include "EventWait.h"
#include "core/AppError.h"
#include "core/ErrorBox.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "ui/SettingsDialog.h"
#include "ui/PartnerSearchDialog.h"
#include "ui/PreviewAddress.h"
#include "ui/DesktopAlert.h"
#include "ui/PreviewWindow.h"
#include "ui/RadioGroup.h"
#include "ui/viewer/ContentViewer.h"
#include "core/ProgramFolder.h"
#include "resolve/NumberRules.h"
#include "Fixture.h"
#include "SeedData.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs a command to its end, events processed meanwhile so our clipboard can answer.
void run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    runProgram(program, args, {.input = input, .handleEvents = true});
}

// xclip stays in the background owning the selection until someone else takes it.
void copyText(const QByteArray &text)
{
    run(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, text);
}

// The real X11 clipboard whose emptying fails, as it does when the clipboard cannot be opened:
// no X server can be made to refuse that on purpose.
class UnemptiableClipboard : public ClipboardMonitor {
public:
    UnemptiableClipboard() : real_(createClipboardMonitor())
    {
        real_->onChange = [this] {
            if (onChange)
                onChange();
        };
    }
    void enable() override { real_->enable(); }
    void disable() override { real_->disable(); }
    bool enabled() const override { return real_->enabled(); }
    bool hasText() const override { return real_->hasText(); }
    std::u16string text() const override { return real_->text(); }
    std::optional<std::u16string> offeredText() const override { return real_->offeredText(); }
    void empty() override { throw AppError(QStringLiteral("Cannot open clipboard: refused")); }

private:
    std::unique_ptr<ClipboardMonitor> real_;
};

// Our clipboard manager that takes the clipboard back with its last text when it is emptied
// (tests/support/ClipKeeper.cpp); it runs while its input is open.
class ClipKeeper {
public:
    ClipKeeper()
    {
        process_.start(QStringLiteral(MV_CLIP_KEEPER), {});
        ready = process_.waitForStarted() && waitForLine("ready");
    }
    ~ClipKeeper()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished();
    }
    // Whether the line came within the time, the lines before it passed over; events flow meanwhile.
    bool waitForLine(const QByteArray &line)
    {
        return waitFor([&] {
            while (process_.canReadLine())
                if (process_.readLine().trimmed() == line)
                    return true;
            process_.waitForReadyRead(10);
            return false;
        });
    }
    bool ready = false;

private:
    QProcess process_;
};

class MainForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
        errors.clear();
        ErrorBox::setPresenter([this](const QString &m) { errors << m; });
    }
    void TearDown() override
    {
        form.reset();
        ErrorBox::setPresenter({});
        QCoreApplication::processEvents();
    }

    void writeIni(const QByteArray &content)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray readIni()
    {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void start(std::unique_ptr<ClipboardMonitor> clipboard = createClipboardMonitor())
    {
        const QString path = ini;
        form = std::make_unique<TrayApplication>(
            std::move(clipboard), std::make_unique<HotKey>(createHotKeyBackend()), [path] { return path; });
        QCoreApplication::processEvents();
    }
    QString lastEntry() const { return child<QAction>(form, "Posledn1")->text(); }

    QTemporaryDir dir;
    QString ini;
    QStringList errors;
    std::unique_ptr<TrayApplication> form;
};

const QByteArray kCardOn = "[TForm4]\r\nCheckBox2_Checked=True\r\nEdit1_Text=12345679\r\n";

TEST_F(MainForm, TrayIconAndMenuAsBuilt)
{
    start();
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(child<QSystemTrayIcon>(form, "JvTrayIcon1")->isVisible());
    EXPECT_TRUE(child<QSystemTrayIcon>(form, "JvTrayIcon1")->toolTip().isEmpty());
    QStringList captions;
    for (QAction *a : child<QMenu>(form, "suiPopupMenu1")->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("TarVel náhledy"), QStringLiteral("-"),
                                     QStringLiteral("vyhledat firmu"), QStringLiteral("nastavení aplikace"),
                                     QStringLiteral("stručný popis"), QStringLiteral("poslední: "),
                                     QStringLiteral("-"), QStringLiteral("ukončit aplikaci")}));
    EXPECT_FALSE(child<QAction>(form, "Posledn1")->isEnabled());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainForm, ClipboardTextReachesTheResolverTrimmedAndOldTextIsNeverResolved)
{
    writeIni(kCardOn);
    copyText("12345679");   // on the clipboard before the start
    start();
    ASSERT_TRUE(form->clipboardMonitor()->enabled());
    // The start emptied the clipboard: nothing was resolved.
    QCoreApplication::processEvents();
    EXPECT_EQ(lastEntry(), QStringLiteral("poslední: "));
    EXPECT_FALSE(form->clipboardMonitor()->hasText());

    copyText(" 12345679\n");
    ASSERT_TRUE(waitFor([&] { return child<QAction>(form, "Posledn1")->isEnabled(); }))
        << lastEntry().toStdString();
    EXPECT_EQ(lastEntry(), QStringLiteral("poslední: 12345679"));
    EXPECT_EQ(form->previewRequest(), QStringLiteral("12345679"));

    // A picture alone calls nothing.
    const QString png = dir.filePath(QStringLiteral("p.png"));
    QImage(4, 4, QImage::Format_ARGB32).save(png);
    run(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
         QStringLiteral("image/png"), QStringLiteral("-i"), png});
    waitFor([] { return false; }, 300);
    EXPECT_EQ(lastEntry(), QStringLiteral("poslední: 12345679"));

    // A word is not recognised: the last number is forgotten.
    copyText("slovo\n");
    ASSERT_TRUE(waitFor([&] { return !child<QAction>(form, "Posledn1")->isEnabled(); }));
    EXPECT_EQ(lastEntry(), QStringLiteral("poslední:"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A manager that prevents an empty clipboard puts the old text back as soon as the start has
// emptied the clipboard: that is not resolved; the same text copied again later is.
TEST_F(MainForm, AClipboardManagersRefillOfTheOldTextIsNotResolved)
{
    writeIni(kCardOn);
    ClipKeeper keeper;
    ASSERT_TRUE(keeper.ready);
    copyText("12345679");
    ASSERT_TRUE(keeper.waitForLine("kept 12345679"));
    start();
    ASSERT_TRUE(keeper.waitForLine("refilled 12345679"));
    ASSERT_TRUE(waitFor([&] { return form->clipboardMonitor()->hasText(); }))
        << "the refill is on the clipboard";
    settle(500);
    EXPECT_EQ(lastEntry(), QStringLiteral("poslední: "));

    settle(2000);
    copyText("12345679");
    EXPECT_TRUE(waitFor([&] { return lastEntry() == QStringLiteral("poslední: 12345679"); }))
        << lastEntry().toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A start whose emptying fails shows the failure and leaves monitoring off: a later copy is not
// resolved until the settings command turns monitoring on (without emptying).
TEST_F(MainForm, AClipboardThatCannotBeEmptiedLeavesMonitoringOffUntilTheSettingsCommand)
{
    writeIni(kCardOn);
    copyText("12345679");
    start(std::make_unique<UnemptiableClipboard>());
    EXPECT_EQ(errors, QStringList{QStringLiteral("Cannot open clipboard: refused")});
    EXPECT_FALSE(form->clipboardMonitor()->enabled());

    copyText(" 12345679\n");
    settle(500);
    EXPECT_EQ(lastEntry(), QStringLiteral("poslední: "));

    form->openSettings();
    EXPECT_TRUE(form->clipboardMonitor()->enabled());
    EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_EQ(lastEntry(), QStringLiteral("poslední: ")) << "turning monitoring on resolves nothing";
    copyText("12345679\n");
    EXPECT_TRUE(waitFor([&] { return lastEntry() == QStringLiteral("poslední: 12345679"); }))
        << lastEntry().toStdString();
}

TEST_F(MainForm, HotKeyModeReachesTheHandlerWhileAnotherProgramHasTheFocus)
{
    writeIni(kCardOn + "RadioGroup3_ItemIndex=0\r\n");
    start();
    EXPECT_FALSE(form->clipboardMonitor()->enabled());
    ASSERT_TRUE(form->hotKey()->active());
    ASSERT_TRUE(form->hotKey()->granted());
    EXPECT_EQ(form->hotKey()->code(), 49231);

    QProcess other;
    other.start(QStringLiteral("xmessage"),
                {QStringLiteral("-name"), QStringLiteral("jiny-program"), QStringLiteral("jiný program")});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(waitFor(
        [] {
            return runProgram(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--classname"),
                               QStringLiteral("jiny-program"), QStringLiteral("windowactivate"),
                               QStringLiteral("--sync")})
                       .exitCode == 0;
        },
        5000));

    // Clipboard changes no longer reach the resolver in this mode.
    copyText("12345679");
    waitFor([] { return false; }, 300);
    EXPECT_EQ(lastEntry(), QStringLiteral("poslední: "));

    // The handler passes what it captured (nothing yet) to the resolver: the forget update shows it.
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+o")});
    EXPECT_TRUE(waitFor([&] { return lastEntry() == QStringLiteral("poslední:"); }))
        << lastEntry().toStdString();
    other.kill();
    other.waitForFinished();
}

TEST_F(MainForm, StoredHotKeyCountsByItsLowSixteenBits)
{
    // 0x1C04B: the low 16 bits are Ctrl+Alt+K.
    writeIni("[TForm4]\r\nRadioGroup3_ItemIndex=2\r\n[TForm1]\r\nHotkey=114763\r\n");
    start();
    EXPECT_EQ(form->hotKey()->code(), 0xC04B);
    ASSERT_TRUE(form->hotKey()->granted());
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+k")});
    EXPECT_TRUE(waitFor([&] { return lastEntry() == QStringLiteral("poslední:"); }));
}

TEST_F(MainForm, SettingsCommandAppliesTheStoredModeAfterwards)
{
    writeIni(kCardOn);
    start();
    ASSERT_TRUE(form->clipboardMonitor()->enabled());
    ASSERT_FALSE(form->hotKey()->active());
    EXPECT_EQ(form->madeFocusedTextReader(), nullptr) << "clipboard mode reads no focused field";

    // The dialog (not hosted here) stored the hot-key mode.
    writeIni(kCardOn + "RadioGroup3_ItemIndex=0\r\n");
    form->openSettings();
    EXPECT_FALSE(form->clipboardMonitor()->enabled());
    EXPECT_TRUE(form->hotKey()->active());
    ASSERT_NE(form->madeFocusedTextReader(), nullptr);
    FocusedTextReader *reader = form->madeFocusedTextReader();

    // Back to the clipboard: monitoring starts without emptying the clipboard.
    copyText("12345679");
    writeIni(kCardOn + "RadioGroup3_ItemIndex=1\r\n");
    form->openSettings();
    EXPECT_TRUE(form->clipboardMonitor()->enabled());
    EXPECT_FALSE(form->hotKey()->active());
    EXPECT_TRUE(waitFor([&] { return form->clipboardMonitor()->hasText(); }));
    EXPECT_EQ(form->madeFocusedTextReader(), reader) << "the reader is kept for the next hot-key mode";
}

// A start with a company number builds no dialog; each is built when first needed and kept.
TEST_F(MainForm, DialogsAreBuiltOnFirstUseAndKept)
{
    writeIni(kCardOn);
    start();
    int settingsMade = 0;
    int searchesMade = 0;
    form->setSettingsDialog([&] {
        ++settingsMade;
        return std::make_unique<SettingsDialog>([this] { return ini; }, [](std::uint16_t) {});
    });
    form->setPartnerSearch([&] {
        ++searchesMade;
        return std::make_unique<PartnerSearchDialog>(form->settings(), form->partnerPick());
    });
    form->startUp();
    EXPECT_EQ(settingsMade, 0);
    EXPECT_EQ(form->madeSettingsDialog(), nullptr);

    // Every opening is closed again as soon as it is up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [this] {
        if (SettingsDialog *open = form->madeSettingsDialog(); open && open->isVisible())
            open->close();
    });
    closer.start(50);
    form->openSettings();
    SettingsDialog *first = form->madeSettingsDialog();
    ASSERT_NE(first, nullptr);
    form->openSettings();
    EXPECT_EQ(settingsMade, 1);
    EXPECT_EQ(form->madeSettingsDialog(), first);
    EXPECT_EQ(searchesMade, 0) << "the settings command must not build the partner search";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Without a company number the start opens the settings dialog, building it.
TEST_F(MainForm, StartWithoutACompanyBuildsAndOpensTheSettingsDialog)
{
    start();
    int settingsMade = 0;
    bool opened = false;
    form->setSettingsDialog([&] {
        ++settingsMade;
        return std::make_unique<SettingsDialog>([this] { return ini; }, [](std::uint16_t) {});
    });
    QTimer::singleShot(100, [&] {
        if (SettingsDialog *open = form->madeSettingsDialog(); open && open->isVisible()) {
            opened = true;
            open->close();
        }
    });
    form->startUp();
    EXPECT_EQ(settingsMade, 1);
    EXPECT_TRUE(opened);
}

TEST_F(MainForm, ExitWritesTheHotKeyCodeOrReportsARefusedWrite)
{
    start();
    child<QAction>(form, "uu1")->trigger();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(readIni().contains("[TForm1]"));
    EXPECT_TRUE(readIni().contains("Hotkey=49231"));

    // A settings file whose folder is a plain file cannot be written, not even by root.
    QFile blocker(dir.filePath(QStringLiteral("folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ini = dir.filePath(QStringLiteral("folder/mirvaklon.INI"));
    form.reset();
    start();
    child<QAction>(form, "uu1")->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first(), QStringLiteral("Unable to write to ") + ini);
    // The program goes on: the tray is still there.
    EXPECT_TRUE(child<QSystemTrayIcon>(form, "JvTrayIcon1")->isVisible());
}

// The main form whose lookups reach a seeded directory and Firma A's database, as the program's do.
class MainFormLookups : public MainForm {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(); }
    static void TearDownTestSuite() { fixture_.reset(); }
    void TearDown() override
    {
        MainForm::TearDown();
        // The lookups write beside the program: here, beside the test.
        QFile::remove(executableFolder() + QStringLiteral("fa.pdf"));
    }

    // Invoices on, shown in the preview window; `more` goes into the dialog's section.
    QByteArray settings(const QByteArray &more = {}) const
    {
        return "[LogOn]\r\nIP=127.0.0.1\r\nSQLport=" + QByteArray::number(fixture_->directory().port()) +
               "\r\nPassword=" + QByteArray(seed::kDirectoryPassword) +
               "\r\n[TForm4]\r\nEdit1_Text=" + QByteArray(seed::kCompanyA.ico) +
               "\r\nCheckBox1_Checked=True\r\nRadioGroup2_ItemIndex=1\r\n" + more;
    }
    QAction *entry() const { return child<QAction>(form, "Posledn1"); }
    // process() of the main form, its lookup run to its end.
    void resolve(const QString &text)
    {
        form->process(text);
        form->lookupJobs().waitUntilDone();
        QCoreApplication::processEvents();
    }
    static QByteArray written(const char *file)
    {
        QFile f(executableFolder() + QLatin1String(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static inline std::unique_ptr<mvtest::Fixture> fixture_;
};

TEST_F(MainFormLookups, TheTrayEntryFollowsEachOutcomeAndShowsTheLastDocumentAgain)
{
    writeIni(settings());
    start();
    const QString invoice = QString::fromStdString(seed::invoiceThisYear());
    const QByteArray label =
        QByteArray::fromStdString(seed::pdfLabel("Faktura", seed::invoiceThisYear(), seed::kCompanyA));
    const QString missing = QString::number(QDate::currentDate().year()) + QStringLiteral("999999");

    resolve(invoice);
    EXPECT_TRUE(entry()->isEnabled());
    EXPECT_EQ(entry()->text(), QStringLiteral("poslední: ") + invoice);
    QPointer<PreviewWindow> first = form->previewWindow();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitFor([&] { return first->isVisible(); }));
    EXPECT_TRUE(written("fa.pdf").contains(label));

    // The user closes the window; the file beside the program is changed meanwhile.
    child<QPushButton>(first, "JvTransparentButton1")->click();
    ASSERT_TRUE(waitFor([&] { return !first && !form->previewWindow(); }));
    {
        QFile other(executableFolder() + QStringLiteral("fa.pdf"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("%PDF-1.4 another document\n");
    }

    // The tray menu's entry: the same document, fetched again, in a new preview window.
    ASSERT_TRUE(child<QMenu>(form, "suiPopupMenu1")->actions().contains(entry()));
    entry()->trigger();
    form->lookupJobs().waitUntilDone();
    PreviewWindow *again = form->previewWindow();
    ASSERT_NE(again, nullptr) << "the entry showed nothing";
    EXPECT_TRUE(waitFor([&] { return again->isVisible(); }));
    EXPECT_EQ(form->previewRequest(), QStringLiteral("fa.pdf"));
    EXPECT_EQ(child<ContentViewer>(again, "WebBrowser1")->location(),
              PreviewAddress::fileAddress(executableFolder(), QStringLiteral("fa.pdf")));
    EXPECT_TRUE(written("fa.pdf").contains(label));
    EXPECT_EQ(entry()->text(), QStringLiteral("poslední: ") + invoice);
    EXPECT_TRUE(entry()->isEnabled());

    // A miss disables the entry; a text that is no number forgets the document shown before.
    const struct {
        const char *what;
        QString text;
        QString caption;
        bool enabled;
    } steps[] = {
        {"a miss", missing, QStringLiteral("poslední:"), false},
        {"a document", invoice, QStringLiteral("poslední: ") + invoice, true},
        {"a text that is no number", QStringLiteral("slovo"), QStringLiteral("poslední:"), false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        resolve(step.text);
        EXPECT_EQ(entry()->text(), step.caption);
        EXPECT_EQ(entry()->isEnabled(), step.enabled);
    }
    EXPECT_EQ(form->alert()->messageText(), QStringLiteral("Náhled faktury %1 nebyl nalezen!").arg(missing));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(MainFormLookups, TheInvoiceYearFormatIsTheSettingsDialogsCurrentChoice)
{
    // The file says two-digit years; the dialog has not been opened yet.
    writeIni(settings("RadioGroup1_ItemIndex=0\r\n"));
    start();
    form->setSettingsDialog(
        [this] { return std::make_unique<SettingsDialog>([this] { return ini; }, [](std::uint16_t) {}); });

    // An invoice of this year with four-digit years: looked up (and shown) under that format only.
    // (A ten-digit number from 2147483648 on is no integer, so this century's two-digit years
    // from 22 on make no invoice number at all.)
    const QDate today = QDate::currentDate();
    const QString invoice = QString::fromStdString(seed::invoiceThisYear());
    ASSERT_TRUE(yearRuleHolds(invoice, true, today) && !yearRuleHolds(invoice, false, today));
    // Four digits: the invoice is shown; two: the resolver leaves it alone, no lookup, no miss.
    auto formatInUse = [&]() -> std::string {
        form->lastMemory().forget();
        form->lastMemory().setLastInput(QStringLiteral("-"));
        errors.clear();
        resolve(invoice);
        if (form->lastMemory().lastNumber() == invoice)
            return "four digits";
        if (form->lastMemory().lastInput() == QStringLiteral("-") && errors.isEmpty())
            return "two digits";
        return "a lookup that failed: " + errors.join('\n').toStdString();
    };
    // Each opening of the dialog: the year format chosen in it (-1: left as it is), then closed.
    auto openSettings = [&](int choice) {
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            SettingsDialog *open = form->madeSettingsDialog();
            if (!open || !open->isVisible())
                return;
            closer.stop();
            if (choice >= 0)
                child<RadioGroup>(open, "RadioGroup1")->button(choice)->click();
            open->close();
        });
        closer.start(50);
        form->openSettings();
    };

    EXPECT_EQ(formatInUse(), "four digits") << "before the dialog's first opening: the built-in choice";
    openSettings(-1);
    EXPECT_EQ(formatInUse(), "two digits") << "the dialog restored the file's choice";
    openSettings(1);
    EXPECT_EQ(formatInUse(), "four digits") << "the choice made in the dialog";
    // The file changed behind the closed dialog's back: the dialog's choice still counts.
    writeIni(settings("RadioGroup1_ItemIndex=0\r\n"));
    EXPECT_EQ(formatInUse(), "four digits");
    openSettings(0);
    EXPECT_EQ(formatInUse(), "two digits");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}   // namespace
