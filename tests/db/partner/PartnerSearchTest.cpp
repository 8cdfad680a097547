// The partner search dialog on real servers: the settings file, the directory, the company's
// address book and the dialog's widgets (on the offscreen platform) are the real things.
#include "FindChild.h"
#include "Fixture.h"
#include "SeedData.h"
#include "core/AppError.h"
#include "core/ErrorBox.h"
#include "db/DbConnection.h"
#include "db/DbQuery.h"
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

#include <functional>
#include <memory>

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
        dialog = std::make_unique<PartnerSearchDialog>(storage, connection, hlico);
        resets = 0;
        QObject::connect(child<PartnerModel>(dialog, "DataSource1"), &QAbstractItemModel::modelReset,
                         [this] { ++resets; });
    }
    void TearDown() override
    {
        dialog.reset();
        ErrorBox::setPresenter({});
    }

    // The settings file: the directory's coordinates and the configured company.
    void configure(const std::string &company, int directoryPort = -1,
                   const char *password = seed::kDirectoryPassword)
    {
        QFile f(dir_.filePath(QStringLiteral("mirvaklon.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const int port = directoryPort < 0 ? fixture_->directory().port() : directoryPort;
        f.write(QStringLiteral("[LogOn]\nIP=127.0.0.1\nSQLport=%1\nPassword=%2\n[TForm4]\nEdit1_Text=%3\n")
                    .arg(port)
                    .arg(QString::fromUtf8(password), QString::fromStdString(company))
                    .toUtf8());
    }

    // Shows the dialog, which opens the list, with this phrase in its field.
    void open(const QString &phrase = {})
    {
        child<QLineEdit>(dialog, "Edit1")->setText(phrase);
        dialog->show();
        QCoreApplication::processEvents();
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
    DbConnection connection;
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

    // The server received the statement exactly as written, separators and all.
    const std::string statement = PartnerSearchDialog::kListSql.toStdString();
    ASSERT_EQ(statement.find('\''), std::string::npos);
    EXPECT_EQ(server.queryValue("select count(*) from mysql.general_log where command_type = 'Prepare' and "
                                "convert(argument using utf8mb4) = '" +
                                statement + "'"),
              "1");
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

    // A double click picks inside the modal loop, as from the tray menu.
    QTimer::singleShot(0, dialog.get(), [this] {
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

    // Every closing leaves the list closed and the connection disconnected.
    EXPECT_FALSE(dialog->listOpen());
    EXPECT_FALSE(connection.connected());
    EXPECT_FALSE(child<PartnerModel>(dialog, "DataSource1")->filtered());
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
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLineEdit>(dialog, "Edit1")->text(), QStringLiteral("nov"));
    EXPECT_EQ(listed(), (QStringList{kNovak, kNovotny, kStastny}));   // filtered at once
    ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(dialog, "Edit1"));
    const QRect area = dialog->screen()->availableGeometry();
    EXPECT_EQ(dialog->frameGeometry().center(), area.center());
}

TEST_F(PartnerSearch, ACompanyMissingInTheDirectoryOpensEmptyAndSilent)
{
    configure(seed::kIcoNotInDirectory);
    open(QStringLiteral("nov"));
    EXPECT_EQ(child<PartnerModel>(dialog, "DataSource1")->rowCount(), 0);
    EXPECT_FALSE(dialog->listOpen());
    QTest::keyClick(child<QLineEdit>(dialog, "Edit1"), Qt::Key_A);
    spin(700);
    EXPECT_EQ(child<PartnerModel>(dialog, "DataSource1")->rowCount(), 0);
    child<QPushButton>(dialog, "Button2")->click();
    EXPECT_EQ(dialog->result(), 2);
    EXPECT_EQ(hlico, QStringLiteral("before"));
    EXPECT_FALSE(connection.connected());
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
        EXPECT_EQ(child<PartnerModel>(dialog, "DataSource1")->rowCount(), 0) << c.name;
        dialog->applyFilter();
        EXPECT_EQ(errors.size(), 1) << c.name;   // a closed list is not refreshed
        child<QPushButton>(dialog, "Button1")->click();
        EXPECT_EQ(dialog->result(), 1) << c.name;
        EXPECT_EQ(hlico, QString()) << c.name;
        EXPECT_FALSE(connection.connected()) << c.name;
    }
}

TEST_F(PartnerSearch, ANestedRoutingEmptiesTheListUntilTheNextOpening)
{
    open();
    ASSERT_EQ(listed().size(), 6);

    // A lookup started by the clipboard inside the dialog's loop routes the shared connection.
    QTimer::singleShot(0, [this] {
        DbQuery lookupQuery(connection);
        Routing routing(storage, connection);
        QString firma;
        try {
            ASSERT_EQ(routing.route(lookupQuery, firma, {}), Routing::Outcome::Routed);
            lookupQuery.setSQL(QStringLiteral("select count(*) from doklady"));
            lookupQuery.setParams({});
            lookupQuery.open();
            EXPECT_FALSE(lookupQuery.isEmpty());
            lookupQuery.close();
        } catch (const AppError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        connection.disconnect();
    });
    ASSERT_TRUE(waitFor([this] { return child<PartnerModel>(dialog, "DataSource1")->rowCount() == 0; }));
    dialog->applyFilter();
    EXPECT_EQ(child<PartnerModel>(dialog, "DataSource1")->rowCount(), 0);
    EXPECT_FALSE(connection.connected());
    child<QPushButton>(dialog, "Button1")->click();
    EXPECT_EQ(hlico, QString());

    open();
    EXPECT_EQ(listed().size(), 6);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}   // namespace
