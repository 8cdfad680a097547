// The partner search dialog on real servers: the settings file, the directory, the company's
// address book and the dialog's widgets (on the offscreen platform) are the real things.
#include "FindChild.h"
#include "Fixture.h"
#include "SeedData.h"
#include "core/ErrorBox.h"
#include "jobs/JobRunner.h"
#include "resolve/DocumentLookups.h"
#include "resolve/LastMemory.h"
#include "resolve/Presentation.h"
#include "resolve/Routing.h"
#include "settings/SettingsStore.h"
#include "ui/PartnerModel.h"
#include "ui/PartnerSearchDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The display texts of the seeded partners; Alfa Beta's postal code is NULL.
const QString kAlfa;
const QString kHospoda = QStringLiteral("Hospoda \"U Lva\"; Kovář's \\ syn, Náměstí 1, 28002, Kolín");
const QString kNovak = QStringLiteral("Novák s.r.o., Dlouhá 5, 11000, Praha 1");
const QString kNovotny = QStringLiteral("NOVOTNÝ, Hlavní 3, 60200, Brno");
const QString kStastny = QStringLiteral("Šťastný a syn, Nová 12, 37001, České Budějovice");
const QString kZlutoucky = QStringLiteral("Žluťoučký kůň a.s., Úpická 7, 50002, Hradec Králové");

// A company whose database has no address book: its list statement fails.
constexpr const char *kIcoNoAddressBook = "10000098";

// Runs the event loop (letting it wait, as the dialog's own loop does) until the condition holds.
bool waitFor(const std::function<bool()> &condition, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void spin(int ms)
{
    waitFor([] { return false; }, ms);
}

// The longest time the interface thread went without running its events, while it lives.
class LoopWatch {
public:
    LoopWatch()
    {
        QObject::connect(&ticker_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
        ticker_.start(10);
        sinceTick_.start();
    }
    qint64 longestGap() const { return std::max(longest_, sinceTick_.elapsed()); }

private:
    QTimer ticker_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};

// A server stopped for the life of the scope, or until resumed: it holds its connections and
// answers nothing.
class Paused {
public:
    explicit Paused(mvtest::MariaDbServer &server) : server_(server) { server_.pause(); }
    ~Paused() { resume(); }
    Paused(const Paused &) = delete;
    Paused &operator=(const Paused &) = delete;
    void resume()
    {
        if (std::exchange(paused_, false))
            server_.resume();
    }

private:
    mvtest::MariaDbServer &server_;
    bool paused_ = true;
};

// Runs its action when it goes, however the scope ends.
class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    std::function<void()> action_;
};

// Where a lookup's result goes; recorded.
struct RecordingPresentation : Presentation {
    QStringList calls;
    void showPreview(const QString &request, SharedFile = nullptr) override
    {
        calls << QStringLiteral("preview ") + request;
    }
    bool openFile(const QString &path) override
    {
        calls << QStringLiteral("open ") + path;
        return true;
    }
    void showNotFound(const QString &message) override { calls << QStringLiteral("alert ") + message; }
};

class PartnerSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixture_ = std::make_unique<mvtest::Fixture>();
        fixture_->directory().exec(
            std::string(
                "CREATE DATABASE firma_c DEFAULT CHARACTER SET cp1250;"
                "CREATE USER 'android_c'@'127.0.0.1' IDENTIFIED BY 'Heslo-C-2m';"
                "GRANT SELECT ON firma_c.* TO 'android_c'@'127.0.0.1';"
                "INSERT INTO brinol.firmy (ico, nazev, host, port, `database`, user_android, pass_android) "
                "VALUES ('") +
            kIcoNoAddressBook + "', 'Bez adresáře', '127.0.0.1', '" +
            std::to_string(fixture_->directory().port()) + "', 'firma_c', 'android_c', 'Heslo-C-2m')");
    }
    static void TearDownTestSuite() { fixture_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ErrorBox::setPresenter([this](const QString &message) { errors << message; });
        configure(seed::kCompanyA.ico);
        dialog = std::make_unique<PartnerSearchDialog>(storage, hlico);
        resets = 0;
        QObject::connect(child<PartnerModel>(dialog, "DataSource1"), &QAbstractItemModel::modelReset,
                         [this] { ++resets; });
    }
    void TearDown() override
    {
        dialog.reset();
        ErrorBox::setPresenter({});
    }

    // The settings file: the directory's coordinates, the configured company and the deadline
    // in seconds (the default one when 0).
    void configure(const std::string &company, int directoryPort = -1,
                   const char *password = seed::kDirectoryPassword, int timeout = 0)
    {
        QFile f(dir_.filePath(QStringLiteral("mirvaklon.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const int port = directoryPort < 0 ? fixture_->directory().port() : directoryPort;
        const QString deadline = timeout > 0 ? QStringLiteral("Timeout=%1\n").arg(timeout) : QString();
        f.write(QStringLiteral("[LogOn]\nIP=127.0.0.1\nSQLport=%1\nPassword=%2\n%3[TForm4]\nEdit1_Text=%4\n")
                    .arg(port)
                    .arg(QString::fromUtf8(password), deadline, QString::fromStdString(company))
                    .toUtf8());
    }

    // Shows the dialog with this phrase in its field, and waits until its list has arrived or
    // the opening has failed.
    void open(const QString &phrase = {})
    {
        child<QLineEdit>(dialog, "Edit1")->setText(phrase);
        dialog->show();
        EXPECT_TRUE(waitFor([this] { return !dialog->listWaiting(); }, 10000)) << "the list never arrived";
    }
    // Waits until the refresh that typing started has answered.
    bool refreshed(int ms = 5000)
    {
        return waitFor([this] { return !dialog->listWaiting() && !filterTimer()->isActive(); }, ms);
    }

    PartnerModel *model() const { return child<PartnerModel>(dialog, "DataSource1"); }
    QLineEdit *phraseEdit() const { return child<QLineEdit>(dialog, "Edit1"); }
    QTimer *filterTimer() const { return child<QTimer>(dialog, "Timer1"); }
    void pick(const QString &text) const
    {
        QTest::mouseClick(child<QTableView>(dialog, "DBGrid1")->viewport(), Qt::LeftButton, {},
                          rowCentre(text));
    }

    QStringList listed() const
    {
        QStringList texts;
        for (int row = 0; row < child<PartnerModel>(dialog, "DataSource1")->rowCount(); ++row)
            texts << child<PartnerModel>(dialog, "DataSource1")->nazev(row);
        return texts;
    }
    QString current() const
    {
        const QModelIndex index = child<QTableView>(dialog, "DBGrid1")->currentIndex();
        return index.isValid() ? child<PartnerModel>(dialog, "DataSource1")->nazev(index.row())
                               : QStringLiteral("<none>");
    }
    QPoint rowCentre(const QString &text) const
    {
        const int row = listed().indexOf(text);
        EXPECT_GE(row, 0) << text.toStdString();
        return child<QTableView>(dialog, "DBGrid1")
            ->visualRect(child<PartnerModel>(dialog, "DataSource1")->index(row, 0))
            .center();
    }

    static inline std::unique_ptr<mvtest::Fixture> fixture_;
    QTemporaryDir dir_;
    SettingsStore storage{[this] { return dir_.filePath(QStringLiteral("mirvaklon.INI")); },
                          QStringLiteral("TForm1")};
    QString hlico = QStringLiteral("before");
    QStringList errors;
    std::unique_ptr<PartnerSearchDialog> dialog;
    int resets = 0;
};

TEST_F(PartnerSearch, ListsTheAddressBookInNameOrderWithTheStatementAsItStands)
{
    mvtest::MariaDbServer &server = fixture_->directory();
    server.exec("SET GLOBAL log_output = 'TABLE'; SET GLOBAL general_log = 1");
    open();
    // A refresh runs the statement again on the connection the list came on.
    dialog->applyFilter();
    ASSERT_TRUE(refreshed());
    server.exec("SET GLOBAL general_log = 0");

    EXPECT_EQ(listed(), (QStringList{kAlfa, kHospoda, kNovak, kNovotny, kStastny, kZlutoucky}));
    QStringList icos;
    for (int row = 0; row < child<PartnerModel>(dialog, "DataSource1")->rowCount(); ++row)
        icos << child<PartnerModel>(dialog, "DataSource1")->ico(row);
    EXPECT_EQ(icos, (QStringList{QStringLiteral("00006947"), QStringLiteral("00023221"),
                                 QStringLiteral("12345679"), QStringLiteral("25596641"),
                                 QStringLiteral("10000071"), QStringLiteral("10000020")}));
    // The first row is current, the phrase field keeps what it had, and no error was shown.
    EXPECT_EQ(current(), kAlfa);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // The server received the statement exactly as written, separators and all, once for the
    // opening and once for the refresh; the directory was asked and the company's database
    // logged in to once.
    const std::string statement = PartnerSearchDialog::kListSql.toStdString();
    ASSERT_EQ(statement.find('\''), std::string::npos);
    auto logged = [&server](const std::string &condition) {
        return server.queryValue("select count(*) from mysql.general_log where " + condition);
    };
    EXPECT_EQ(logged("command_type = 'Prepare' and convert(argument using utf8mb4) = '" + statement + "'"),
              "2");
    EXPECT_EQ(logged("command_type = 'Prepare' and convert(argument using utf8mb4) like '%from firmy%'"),
              "1");
    EXPECT_EQ(logged("command_type = 'Connect' and convert(argument using utf8mb4) like 'android_a@%'"), "1");
    server.exec("TRUNCATE mysql.general_log");
}

TEST_F(PartnerSearch, ThePhraseFiltersTheOpenedList)
{
    const struct {
        const char *phrase;
        QStringList listed;
    } cases[] = {
        {"", {kAlfa, kHospoda, kNovak, kNovotny, kStastny, kZlutoucky}},
        {"nov", {kNovak, kNovotny, kStastny}},   // names, and the seat "Nová 12"
        {"NOVÁ", {kNovak, kStastny}},   // á is no a
        {"nová ", {kStastny}},   // the trailing blank counts
        {"šťastný", {kStastny}},   // Czech letters in either case
        {"ŽLUŤOUČKÝ KŮŇ", {kZlutoucky}},
        {" ", {kHospoda, kNovak, kNovotny, kStastny, kZlutoucky}},   // the NULL row is hidden
        {"plzeň", {}},   // Alfa Beta's town, but its text is NULL
        {"\"u lva\"; kovář's \\", {kHospoda}},
        {"xyz", {}},
    };
    for (const auto &c : cases) {
        open(QString::fromUtf8(c.phrase));
        EXPECT_EQ(listed(), c.listed) << c.phrase;
        EXPECT_EQ(current(), c.listed.isEmpty() ? QStringLiteral("<none>") : c.listed.first()) << c.phrase;
        child<QPushButton>(dialog, "Button2")->click();
        EXPECT_EQ(dialog->result(), 2);
    }
    EXPECT_EQ(hlico, QStringLiteral("before"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PartnerSearch, PickTakesTheCurrentPartnersNumber)
{
    open(QStringLiteral("nov"));
    QTest::mouseClick(child<QTableView>(dialog, "DBGrid1")->viewport(), Qt::LeftButton, {},
                      rowCentre(kNovotny));
    child<QPushButton>(dialog, "Button1")->click();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(hlico, QStringLiteral("25596641"));
    EXPECT_FALSE(dialog->isVisible());

    // A double click picks inside the modal loop, as from the tray menu, once the list is there.
    QTimer::singleShot(0, dialog.get(), [this] {
        ASSERT_TRUE(waitFor([this] { return dialog->listOpen(); }));
        const QPoint at = rowCentre(kStastny);
        QTest::mouseClick(child<QTableView>(dialog, "DBGrid1")->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(child<QTableView>(dialog, "DBGrid1")->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(dialog->openModal(), 1);
    EXPECT_EQ(hlico, QStringLiteral("10000071"));

    // On an empty list the pick is the empty text.
    open(QStringLiteral("xyz"));
    child<QPushButton>(dialog, "Button1")->click();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(hlico, QString());

    // Every closing leaves the list closed, empty and unfiltered.
    EXPECT_FALSE(dialog->listOpen());
    EXPECT_FALSE(dialog->listWaiting());
    EXPECT_EQ(model()->fetchedCount(), 0);
    EXPECT_FALSE(model()->filtered());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PartnerSearch, RefreshRunsTheStatementAgainAndKeepsTheCurrentPartnerWhileListedUnchanged)
{
    // Firma B's book on the second server; each case changes it and puts it back.
    mvtest::MariaDbServer &server = fixture_->second();
    const QString newcomer = QStringLiteral("Aaron, Krátká 2, 10000, Praha");
    const struct {
        const char *name;
        const char *change;
        const char *undo;
        const char *phrase;
        QString current;
    } cases[] = {
        {"a row sorted first arrives",
         "INSERT INTO firma_b.adresar (ico, nazevpodni, sidlo, psc, posta) VALUES "
         "('10000004', 'Aaron', 'Krátká 2', '10000', 'Praha')",
         "DELETE FROM firma_b.adresar WHERE ico = '10000004'", "", kNovotny},
        {"the current partner's seat changes",
         "UPDATE firma_b.adresar SET sidlo = 'Hlavní 4' WHERE ico = '25596641'",
         "UPDATE firma_b.adresar SET sidlo = 'Hlavní 3' WHERE ico = '25596641'", "", kAlfa},
        {"the phrase no longer lists it", "DO 0", "DO 0", "šťast", kStastny},
    };
    configure(seed::kCompanyB.ico);
    for (const auto &c : cases) {
        open();
        QTest::mouseClick(child<QTableView>(dialog, "DBGrid1")->viewport(), Qt::LeftButton, {},
                          rowCentre(kNovotny));
        ASSERT_EQ(current(), kNovotny);
        server.exec(c.change);
        child<QLineEdit>(dialog, "Edit1")->setText(QString::fromUtf8(c.phrase));
        resets = 0;
        dialog->applyFilter();
        EXPECT_TRUE(dialog->listWaiting()) << c.name;
        EXPECT_EQ(resets, 0) << c.name;   // the list stays as it is until the server answers
        ASSERT_TRUE(refreshed()) << c.name;
        EXPECT_EQ(resets, 1) << c.name;   // one repaint of the grid
        EXPECT_EQ(current(), c.current) << c.name;
        EXPECT_EQ(listed().contains(newcomer), std::string(c.change).starts_with("INSERT")) << c.name;
        server.exec(c.undo);
        child<QPushButton>(dialog, "Button2")->click();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PartnerSearch, TypingRefreshesOnceHalfASecondAfterTheLastRelease)
{
    open();
    ASSERT_EQ(listed().size(), 6);
    QLineEdit *edit = child<QLineEdit>(dialog, "Edit1");

    // A quick burst: one refresh, not before 500 ms after the release of the last key.
    resets = 0;
    QTest::keyClicks(edit, QStringLiteral("nov"));
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    ASSERT_TRUE(child<QTimer>(dialog, "Timer1")->isActive());
    ASSERT_TRUE(waitFor([this] { return resets > 0; }, 5000));
    EXPECT_GE(sinceRelease.elapsed(), PartnerSearchDialog::kDelayMs);
    spin(700);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(listed(), (QStringList{kNovak, kNovotny, kStastny}));

    // A held key repeats press and release: nothing until it is let go.
    resets = 0;
    QTest::keyPress(edit, Qt::Key_Backspace);
    for (int i = 0; i < 8; ++i) {
        spin(100);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(edit, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(edit, &press);
    }
    spin(600);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(edit->text(), QString());
    QTest::keyRelease(edit, Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([this] { return resets > 0; }, 5000));
    EXPECT_EQ(listed().size(), 6);

    // A phrase changed without a key (a paste with the mouse) refreshes nothing.
    resets = 0;
    edit->insert(QStringLiteral("xyz"));
    spin(700);
    EXPECT_FALSE(child<QTimer>(dialog, "Timer1")->isActive());
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(listed().size(), 6);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PartnerSearch, PhraseFocusAndPlaceAtTheNextOpeningAndKeysThatCloseNothing)
{
    open();
    ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), child<QTableView>(dialog, "DBGrid1"));

    for (QWidget *focus : {static_cast<QWidget *>(child<QTableView>(dialog, "DBGrid1")),
                           static_cast<QWidget *>(child<QLineEdit>(dialog, "Edit1"))}) {
        focus->setFocus();
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(focus, key);
            EXPECT_TRUE(dialog->isVisible()) << focus->metaObject()->className() << " key " << key;
        }
    }

    // Enter presses a button that has the focus, as on the original platform.
    child<QPushButton>(dialog, "Button2")->setFocus();
    QTest::keyClick(child<QPushButton>(dialog, "Button2"), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 2);
    open();

    // The focus stays in the phrase field, the window is moved away, and the dialog closes.
    child<QLineEdit>(dialog, "Edit1")->setFocus();
    QTest::keyClicks(child<QLineEdit>(dialog, "Edit1"), QStringLiteral("nov"));
    dialog->move(3, 4);
    child<QPushButton>(dialog, "Button2")->click();
    dialog->show();
    EXPECT_EQ(child<QLineEdit>(dialog, "Edit1")->text(), QStringLiteral("nov"));
    ASSERT_TRUE(waitFor([this] { return dialog->listOpen(); }));
    EXPECT_EQ(listed(), (QStringList{kNovak, kNovotny, kStastny}));   // filtered as it arrives
    ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(dialog, "Edit1"));
    const QRect area = dialog->screen()->availableGeometry();
    EXPECT_EQ(dialog->frameGeometry().center(), area.center());
}

TEST_F(PartnerSearch, ACompanyMissingInTheDirectoryOpensEmptyAndSilent)
{
    configure(seed::kIcoNotInDirectory);
    open(QStringLiteral("nov"));
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_FALSE(dialog->listOpen());
    QTest::keyClick(phraseEdit(), Qt::Key_A);
    spin(700);
    EXPECT_FALSE(dialog->listWaiting());   // typing refreshes nothing
    EXPECT_EQ(model()->rowCount(), 0);
    child<QPushButton>(dialog, "Button2")->click();
    EXPECT_EQ(dialog->result(), 2);
    EXPECT_EQ(hlico, QStringLiteral("before"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PartnerSearch, AFailedOpeningShowsItsMessageAndTheDialogOpensEmpty)
{
    const struct {
        const char *name;
        std::string company;
        int directoryPort;
        const char *password;
        const char *message;
    } cases[] = {
        {"directory unreachable", seed::kCompanyA.ico, fixture_->deadPort(), seed::kDirectoryPassword,
         "Can't connect"},
        {"directory login refused", seed::kCompanyA.ico, -1, "nespravne", "Access denied"},
        {"port text", seed::kIcoBadPort, -1, seed::kDirectoryPassword, "'33O6' is not a valid integer value"},
        {"company login refused", seed::kIcoWrongPassword, -1, seed::kDirectoryPassword, "Access denied"},
        {"list statement fails", kIcoNoAddressBook, -1, seed::kDirectoryPassword, "adresar"},
    };
    for (const auto &c : cases) {
        configure(c.company, c.directoryPort, c.password);
        errors.clear();
        open(QStringLiteral(""));
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_TRUE(errors.first().contains(QString::fromUtf8(c.message)))
            << c.name << ": " << errors.first().toStdString();
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        EXPECT_EQ(model()->rowCount(), 0) << c.name;
        dialog->applyFilter();
        EXPECT_FALSE(dialog->listWaiting()) << c.name;   // a list that never came is not refreshed
        spin(50);
        EXPECT_EQ(errors.size(), 1) << c.name;
        child<QPushButton>(dialog, "Button1")->click();
        EXPECT_EQ(dialog->result(), 1) << c.name;
        EXPECT_EQ(hlico, QString()) << c.name;
    }
}

TEST_F(PartnerSearch, AStalledServerHoldsNeitherTheWindowNorTyping)
{
    configure(seed::kCompanyA.ico, -1, seed::kDirectoryPassword, Routing::kMinTimeout);
    QLineEdit *edit = phraseEdit();
    edit->clear();
    {
        // The list waits for the directory while the user types; it arrives under the phrase of
        // its moment.
        const LoopWatch watch;
        Paused stalled(fixture_->directory());
        QElapsedTimer opening;
        opening.start();
        dialog->show();
        EXPECT_LT(opening.elapsed(), 500);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->listWaiting());
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("nov"));
        spin(800);   // past the refresh delay
        EXPECT_EQ(edit->text(), QStringLiteral("nov"));
        EXPECT_LT(watch.longestGap(), 250);
        EXPECT_TRUE(dialog->listWaiting());
        EXPECT_EQ(model()->rowCount(), 0);
        stalled.resume();
        ASSERT_TRUE(waitFor([this] { return dialog->listOpen(); }, 5000));
        EXPECT_EQ(listed(), (QStringList{kNovak, kNovotny, kStastny}));
        EXPECT_EQ(current(), kNovak);
        child<QPushButton>(dialog, "Button2")->click();
    }
    {
        // "zobrazit kartu" before the list has arrived picks nothing, and the abandoned list
        // never shows up.
        Paused stalled(fixture_->directory());
        dialog->show();
        ASSERT_TRUE(dialog->listWaiting());
        child<QPushButton>(dialog, "Button1")->click();
        EXPECT_EQ(dialog->result(), 1);
        EXPECT_EQ(hlico, QString());
        EXPECT_FALSE(dialog->listWaiting());
        stalled.resume();
        spin(500);
        EXPECT_EQ(model()->fetchedCount(), 0);
    }
    {
        // Past the deadline the opening shows the deadline's message once; the dialog stays.
        Paused stalled(fixture_->directory());
        QElapsedTimer opening;
        opening.start();
        open();
        EXPECT_GE(opening.elapsed(), Routing::kMinTimeout * 1000 - 100);
        EXPECT_EQ(errors, QStringList{Routing::deadlineMessage(Routing::kMinTimeout)});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(model()->rowCount(), 0);
        QTest::keyClick(edit, Qt::Key_A);
        spin(700);
        EXPECT_FALSE(dialog->listWaiting());
        child<QPushButton>(dialog, "Button2")->click();
    }
    // With the server back, the next opening lists as usual.
    open();
    EXPECT_EQ(listed().size(), 6);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(PartnerSearch, ARefreshThatWaitsLeavesTypingLiveAndTheNewestWins)
{
    // A company of its own, first on Firma B's book on the second server, and a partner only
    // Firma A's book holds.
    mvtest::MariaDbServer &directory = fixture_->directory();
    const std::string company = "10000047";
    const QString kNovosad = QStringLiteral("Novosad, Krátká 2, 10000, Praha");
    directory.exec(
        "INSERT INTO brinol.firmy (ico, nazev, host, port, `database`, user_android, pass_android) "
        "SELECT '" +
        company +
        "', 'Stěhovaná', host, port, `database`, user_android, pass_android FROM brinol.firmy "
        "WHERE ico = '" +
        seed::kCompanyB.ico +
        "';"
        "INSERT INTO firma_a.adresar (ico, nazevpodni, sidlo, psc, posta) "
        "VALUES ('10000039', 'Novosad', 'Krátká 2', '10000', 'Praha')");
    const ScopeExit undo([&] {
        directory.exec("DELETE FROM brinol.firmy WHERE ico = '" + company +
                       "'; DELETE FROM firma_a.adresar WHERE ico = '10000039'");
    });
    configure(company);
    open();
    ASSERT_EQ(listed().size(), 6);
    pick(kNovotny);
    QLineEdit *edit = phraseEdit();
    edit->setFocus();

    const LoopWatch watch;
    Paused stalled(fixture_->second());
    QTest::keyClicks(edit, QStringLiteral("nov"));
    ASSERT_TRUE(waitFor([this] { return dialog->listWaiting(); }));
    spin(300);
    EXPECT_TRUE(dialog->listWaiting());
    EXPECT_EQ(listed().size(), 6);   // as it was while the refresh waits
    EXPECT_EQ(current(), kNovotny);

    // The directory now sends the company to Firma A's book, on the server that answers: a newer
    // refresh goes there without waiting for the older one.
    directory.exec("UPDATE brinol.firmy f JOIN brinol.firmy a ON a.ico = '" +
                   std::string(seed::kCompanyA.ico) +
                   "' SET f.host = a.host, f.port = a.port, f.`database` = a.`database`, "
                   "f.user_android = a.user_android, f.pass_android = a.pass_android WHERE f.ico = '" +
                   company + "'");
    resets = 0;
    QTest::keyClicks(edit, QStringLiteral("o"));
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(edit->text(), QStringLiteral("novo"));
    EXPECT_EQ(listed(), (QStringList{kNovosad, kNovotny}));
    EXPECT_EQ(current(), kNovotny);
    EXPECT_EQ(resets, 1);
    EXPECT_LT(watch.longestGap(), 250);

    // The abandoned refresh shows nothing, also once its server is back.
    stalled.resume();
    spin(500);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(listed(), (QStringList{kNovosad, kNovotny}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PartnerSearch, AFailedRefreshShowsItsErrorOnceAndKeepsTheList)
{
    mvtest::MariaDbServer &server = fixture_->second();
    std::optional<Paused> stalled;
    const struct {
        const char *name;
        std::function<void()> fault;
        std::function<void()> heal;
        QString message;
    } cases[] = {
        {"the statement fails",
         [&] { server.exec("RENAME TABLE firma_b.adresar TO firma_b.adresar_stranou"); },
         [&] { server.exec("RENAME TABLE firma_b.adresar_stranou TO firma_b.adresar"); },
         QStringLiteral("adresar")},
        {"the server does not answer in time", [&] { stalled.emplace(server); }, [&] { stalled.reset(); },
         Routing::deadlineMessage(Routing::kMinTimeout)},
    };
    configure(seed::kCompanyB.ico, -1, seed::kDirectoryPassword, Routing::kMinTimeout);
    for (const auto &c : cases) {
        errors.clear();
        open();
        ASSERT_EQ(listed().size(), 6) << c.name;
        pick(kNovotny);
        bool faulty = true;
        c.fault();
        const ScopeExit healed([&] {
            if (faulty)
                c.heal();
        });
        phraseEdit()->setFocus();
        QTest::keyClicks(phraseEdit(), QStringLiteral("nov"));
        ASSERT_TRUE(refreshed(10000)) << c.name;
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_TRUE(errors.first().contains(c.message)) << c.name << ": " << errors.first().toStdString();

        // The list stays as it was, and the dialog goes on.
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        EXPECT_TRUE(dialog->listOpen()) << c.name;
        EXPECT_EQ(listed().size(), 6) << c.name;
        EXPECT_EQ(current(), kNovotny) << c.name;
        spin(700);
        EXPECT_EQ(errors.size(), 1) << c.name;   // shown once; nothing tries again by itself

        // Once the fault is gone, the next key refreshes as usual.
        faulty = false;
        c.heal();
        QTest::keyClick(phraseEdit(), Qt::Key_End);
        ASSERT_TRUE(refreshed()) << c.name;
        EXPECT_EQ(listed(), (QStringList{kNovak, kNovotny, kStastny})) << c.name;
        EXPECT_EQ(current(), kNovotny) << c.name;
        EXPECT_EQ(errors.size(), 1) << c.name;
        child<QPushButton>(dialog, "Button1")->click();
        EXPECT_EQ(hlico, QStringLiteral("25596641")) << c.name;
    }
}

TEST_F(PartnerSearch, ALookupInsideTheDialogLeavesTheListAsItIs)
{
    // A lookup started by the clipboard inside the dialog's loop, with a refresh at the same
    // time: each runs on a connection of its own.
    JobRunner lookupJobs;
    LastMemory memory;
    RecordingPresentation presentation;
    QString companyNumber;
    DocumentLookups lookups({storage, lookupJobs, memory, presentation, companyNumber, {}, [this] {
                                 return dir_.path() + QLatin1Char('/');
                             }});
    const QString invoice = QString::fromStdString(seed::invoiceThisYear());
    QTimer::singleShot(0, dialog.get(), [&] {
        ASSERT_TRUE(waitFor([this] { return dialog->listOpen(); }));
        pick(kNovotny);
        lookups.invoice(invoice, 1);
        phraseEdit()->setText(QStringLiteral("nov"));
        dialog->applyFilter();
        ASSERT_TRUE(waitFor([&] { return !lookupJobs.running() && !dialog->listWaiting(); }));
        EXPECT_EQ(presentation.calls, QStringList{QStringLiteral("preview fa.pdf")});
        spin(100);   // the loop has waited again: the list is still there
        EXPECT_EQ(listed(), (QStringList{kNovak, kNovotny, kStastny}));
        EXPECT_EQ(current(), kNovotny);
        child<QPushButton>(dialog, "Button1")->click();
    });
    EXPECT_EQ(dialog->openModal(), 1);
    EXPECT_EQ(hlico, QStringLiteral("25596641"));
    EXPECT_EQ(memory.lastNumber(), invoice);
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("fa.pdf"))));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}   // namespace
