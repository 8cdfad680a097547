/*
 * Checks what DbQuery sends and what it reads back: bound values, cp1250 conversion, walking rows,
 * long texts, errors and several queries on one connection. A test sets statement, parameters and
 * fetch mode on a closed query, and open() then connects if needed, runs it and stands on the
 * first row. Results are either taken whole, which frees the connection at once, or streamed,
 * which occupies it until the query is closed. Expected values come from the seed data the servers
 * were filled with.
 */
#include "DbTestSupport.h"
#include "Fixture.h"
#include "db/DbQuery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <memory>

using namespace dbtest;
using ::testing::HasSubstr;

namespace {

// One seeded pair of servers for the suite; every test reads only.
class DbQueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(); }
    static void TearDownTestSuite() { fixture_.reset(); }
    static mvtest::Fixture &fixture() { return *fixture_; }

    // The test framework builds a new object for each test, so each starts with its own
    // connection. This only sets the coordinates; the first open() connects.
    void SetUp() override { pointAtCompany(connection, fixture().directory(), seed::kCompanyA); }

    // Closes the query, gives it a statement and values and opens it.
    void run(DbQuery &query, const QString &sql, const QStringList &params = {})
    {
        // Closing comes first because the setters throw on an open query. It is also fine on a
        // query that was never opened.
        query.close();
        query.setSQL(sql);
        query.setParams(params);
        query.open();
    }

    // The queries are locals of the test bodies and so are destroyed before this member.
    DbConnection connection;

private:
    static inline std::unique_ptr<mvtest::Fixture> fixture_;
};

// Null stays a null QString, which stands for SQL NULL in the seed data. It compares equal to an
// empty string, so tests that care about the difference ask isNull() as well.
QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Every value is tried twice: compared with a column, where it must match as plain text only, and
// echoed back, where it must return unchanged.
TEST_F(DbQueryTest, BoundValuesAreComparedAsTextAndNeverChangeTheStatement)
{
    // The one value that is really stored. It proves that quoting doesn't just make everything
    // fail to match.
    const QString tricky = utf8(seed::kPartners[5].nazevpodni);   // quotes, semicolon, backslash
    ASSERT_TRUE(tricky.contains(u'\\') && tricky.contains(u'"') && tricky.contains(u'\''));
    const QString values[] = {
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("\" OR \"\"=\""),
        QStringLiteral("x'; DELETE FROM adresar; -- "),
        QStringLiteral("\\' OR 1=1 #"),
        QStringLiteral("Novák s.r.o.' UNION SELECT pass_android FROM brinol.firmy -- "),
        QStringLiteral("%"),
        QStringLiteral("?"),
        tricky,
    };
    DbQuery count(connection);
    DbQuery echo(connection);
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        run(count, QStringLiteral("select count(*) from adresar where nazevpodni = ?"), {value});
        // "%" must count 0 like the injections, since it is compared and not used as a pattern.
        // Only the stored name gives 1.
        EXPECT_EQ(count.asText(0), value == tricky ? QStringLiteral("1") : QStringLiteral("0"));
        // Two placeholders side by side matter for the value "?": put in first, it must not be
        // taken for a placeholder itself.
        run(echo, QStringLiteral("select ?, length(?)"), {value, value});
        EXPECT_EQ(echo.asText(0), value);
    }
    // Asks the server directly: had the embedded DELETE run, rows would be missing.
    EXPECT_EQ(fixture().directory().queryValue("select count(*) from firma_a.adresar"),
              std::to_string(std::size(seed::kPartners)));
}

// "database" is a reserved word, so the statement needs backquotes, while the result column is
// read by its name without them.
TEST_F(DbQueryTest, ReadsTheDirectoryRowThroughTheQuotedDatabaseColumn)
{
    // SetUp pointed the connection at a company, so it is turned to the directory before the first
    // query.
    connection.disconnect();
    pointAtDirectory(connection, fixture().directory());
    struct Case {
        const char *ico;
        QString host, port, database, user, password;
    };
    // The empty and the malformed port must come back as stored. Reading them as text leaves their
    // interpretation to the caller.
    const Case cases[] = {
        {seed::kCompanyA.ico, "127.0.0.1", QString::number(fixture().directory().port()), "firma_a",
         "android_a", utf8(seed::kCompanyA.password)},
        {seed::kCompanyB.ico, "localhost", QString::number(fixture().second().port()), "firma_b", "android_b",
         utf8(seed::kCompanyB.password)},
        {seed::kIcoEmptyPort, "127.0.0.1", "", "firma_a", "android_a", utf8(seed::kCompanyA.password)},
        {seed::kIcoBadPort, "127.0.0.1", utf8(seed::kBadPort), "firma_a", "android_a",
         utf8(seed::kCompanyA.password)},
    };
    DbQuery query(connection);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ico);
        run(query,
            QStringLiteral(
                "select host, port, `database`, user_android, pass_android from firmy where ico = ?"),
            {utf8(c.ico)});
        ASSERT_FALSE(query.isEmpty());
        EXPECT_EQ(query.asText("host"), c.host);
        EXPECT_EQ(query.asText("PORT"), c.port);   // names compare without regard to case
        EXPECT_EQ(query.asText("database"), c.database);
        EXPECT_EQ(query.asText("user_android"), c.user);
        EXPECT_EQ(query.asText("pass_android"), c.password);
    }
    // No match is not an error: the query is open, empty and at its end at once, and only reading
    // a value throws.
    run(query, QStringLiteral("select host from firmy where ico = ?"), {utf8(seed::kIcoNotInDirectory)});
    EXPECT_TRUE(query.isOpen());
    EXPECT_TRUE(query.isEmpty());
    EXPECT_TRUE(query.eof());
    EXPECT_FALSE(query.next());
    EXPECT_THROW(query.asText("host"), AppError);
    run(query, QStringLiteral("select host from firmy"));
    // Here a row is present, so the exception is about the unknown column name.
    EXPECT_THROW(query.asText("hostname"), AppError);
}

// Reads stored text, sends it back as a condition, and finally compares raw bytes, so that two
// errors cancelling each other out can't go unnoticed.
TEST_F(DbQueryTest, CzechTextCrossesTheConnectionInCp1250BothWays)
{
    DbQuery query(connection);
    for (const seed::Partner &partner : seed::kPartners) {
        SCOPED_TRACE(partner.ico);
        run(query, QStringLiteral("select nazevpodni, sidlo, psc, posta from adresar where ico = ?"),
            {utf8(partner.ico)});
        ASSERT_FALSE(query.isEmpty());
        EXPECT_EQ(query.asText("nazevpodni"), utf8(partner.nazevpodni));
        EXPECT_EQ(query.asText("sidlo"), utf8(partner.sidlo));
        EXPECT_EQ(query.asText("psc"), utf8(partner.psc));
        // The text comparison above can't tell NULL from an empty string, so this is checked
        // separately.
        EXPECT_EQ(query.isNull("psc"), partner.psc == nullptr);
        EXPECT_EQ(query.asText("posta"), utf8(partner.posta));

        // A bound Czech value matches the stored one only if it arrives in cp1250.
        run(query, QStringLiteral("select ico from adresar where nazevpodni = ? and posta = ?"),
            {utf8(partner.nazevpodni), utf8(partner.posta)});
        ASSERT_FALSE(query.isEmpty());
        EXPECT_EQ(query.asText(0), utf8(partner.ico));
    }

    struct Bytes {
        QString text;
        const char *hex;
    };
    // hex() shows the bytes the server received. The 13 characters of the first text give 13
    // bytes, starting with 8E for "Ž", where UTF-8 would need two for that letter. Characters
    // outside the code page turn into 3F, a question mark each.
    const Bytes sent[] = {
        {QStringLiteral("Žluťoučký kůň"), "8E6C759D6F75E86BFD206BF9F2"},
        {QStringLiteral("€„…"), "808485"},
        {QStringLiteral("中ω"), "3F3F"},   // no cp1250 form
    };
    for (const Bytes &b : sent) {
        run(query, QStringLiteral("select hex(?)"), {b.text});
        EXPECT_EQ(query.asText(0), QString::fromLatin1(b.hex)) << b.text.toStdString();
    }
    // Bytes the code page leaves undefined arrive as U+FFFD.
    run(query, QStringLiteral("select convert(unhex(?) using cp1250)"), {QStringLiteral("8E8198")});
    // Byte 8E is "Ž", while 81 and 98 have no character, hence two replacement marks. The bytes
    // are sent as hex digits because the text conversion couldn't produce them.
    EXPECT_EQ(query.asText(0), QStringLiteral("Ž\uFFFD\uFFFD"));
}

// Both fetch modes must deliver the same rows, each exactly once.
TEST_F(DbQueryTest, WalksEveryRowOfThePartnerList)
{
    QStringList expected;
    // concat() gives NULL as soon as one part is NULL, so a partner without psc is expected with
    // an empty name after the bar, even though its other fields are filled.
    for (const seed::Partner &p : seed::kPartners) {
        const QString nazev =
            p.psc ? utf8(p.nazevpodni) + ", " + utf8(p.sidlo) + ", " + utf8(p.psc) + ", " + utf8(p.posta)
                  : QString();
        expected << utf8(p.ico) + u'|' + nazev;
    }
    // Both lists are sorted the same way before comparing, because the server's order follows its
    // collation and not QString's. The test therefore covers which rows come, not their order.
    std::sort(expected.begin(), expected.end());

    // Taken whole when opened, and read from the server row by row.
    for (const bool rowByRow : {false, true}) {
        SCOPED_TRACE(rowByRow ? "row by row" : "taken whole");
        DbQuery query(connection);
        // Has to be set before run(), as the mode can't change on an open query.
        query.setRowByRow(rowByRow);
        // The address book query exactly as the partner search sends it.
        run(query, QStringLiteral(
                       "select ico, concat(nazevpodni, \", \", sidlo, \", \",psc, \", \", posta) as nazev "
                       "from adresar order by nazevpodni"));
        QStringList seen;
        QStringList nullNames;
        // eof() is asked before the first read because open() stands on the first row, or at the
        // end when there is none.
        for (; !query.eof(); query.next()) {
            seen << query.asText("ico") + u'|' + query.asText("nazev");
            if (query.isNull("nazev"))
                nullNames << query.asText("ico");
        }
        // Past the last row next() keeps returning false and reading throws, yet isEmpty() stays
        // false because the result did have rows.
        EXPECT_FALSE(query.next());
        EXPECT_FALSE(query.isEmpty());
        EXPECT_THROW(query.asText("ico"), AppError);
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(nullNames, QStringList{QStringLiteral("00006947")});
    }
}

// The 33 characters repeated 5000 times make 165,000, one byte each in cp1250. The value must not
// be cut in any of the fetch modes.
TEST_F(DbQueryTest, LongTextIsReadWhole)
{
    const QString piece = QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy. ");
    const QString whole = piece.repeated(5000);
    const struct {
        QString sql;
        bool rowByRow;
    } statements[] = {
        {QStringLiteral("select repeat(?, 5000)"), false},
        {QStringLiteral("select repeat(?, 5000)"), true},
        // With a blob column the rows are streamed instead of taken whole.
        {QStringLiteral("select repeat(?, 5000), obsah from doklady where cislodokladu = ?"), false},
    };
    DbQuery query(connection);
    for (const auto &[sql, rowByRow] : statements) {
        SCOPED_TRACE(sql.toStdString() + (rowByRow ? " row by row" : ""));
        // Needed here although run() closes too, because setRowByRow() comes before it.
        query.close();
        query.setRowByRow(rowByRow);
        QStringList params{piece};
        // Only the blob statement has a second placeholder. A surplus value would make open()
        // fail.
        if (sql.contains(u"cislodokladu"))
            params << QString::fromStdString(seed::invoiceThisYear());
        run(query, sql, params);
        ASSERT_FALSE(query.isEmpty());
        EXPECT_EQ(query.asText(0), whole);
    }
}

// After each failure a second query on the same connection must still work, so no error may leave
// the connection occupied or closed.
TEST_F(DbQueryTest, FailedStatementsReportTheClientMessageAndLeaveTheConnectionUsable)
{
    struct Case {
        QString sql;
        QStringList params;
        const char *message;
    };
    // The parameter count is tried in both directions: two placeholders with one value, and one
    // placeholder with two. A statement of blanks only counts as none.
    const Case cases[] = {
        {"selec id from doklady", {}, "You have an error in your SQL syntax"},
        {"select id from neni", {}, "Table 'firma_a.neni' doesn't exist"},
        {"select pass_android from brinol.firmy",
         {},
         "SELECT command denied to user 'android_a'@'127.0.0.1'"},
        {"select id from doklady where cislodokladu = ? and typ = ?", {"1"}, "parameters than the 1 given"},
        {"select id from doklady where cislodokladu = ?", {"1", "6"}, "parameters than the 2 given"},
        {"   ", {}, "no statement"},
    };
    DbQuery query(connection);
    DbQuery check(connection);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        query.close();
        query.setSQL(c.sql);
        query.setParams(c.params);
        const QString message = errorOf([&] { query.open(); });
        EXPECT_THAT(message.toStdString(), HasSubstr(c.message));
        // The denied statement names a password column, but the message must not contain the
        // password itself.
        expectNoPassword(message);
        EXPECT_FALSE(query.isOpen());

        run(check, QStringLiteral("select count(*) from adresar"));
        EXPECT_EQ(check.asText(0), QString::number(std::size(seed::kPartners)));
    }
}

// Shows when a query blocks the connection: not after its rows were taken whole, and no longer
// once a streamed one was closed.
TEST_F(DbQueryTest, StatementsFollowOneAnotherOnOneConnection)
{
    DbQuery blobs(connection);
    DbQuery texts(connection);
    DbQuery other(connection);

    // Rows taken whole leave the connection free while the query stays open.
    run(texts, QStringLiteral("select ico from adresar order by id"));
    run(other,
        QStringLiteral("select typ from doklady where cislodokladu = ? and objednavka = ? order by typ desc"),
        {QString::fromLatin1(seed::kOrderTwoTypes), QString::fromLatin1(seed::kOrderTwoTypes)});
    EXPECT_EQ(other.asText(0), QStringLiteral("3"));
    // The other statement ran in between, yet this query still stands on its first row and can go
    // on from there.
    EXPECT_EQ(texts.asText(0), utf8(seed::kPartners[0].ico));
    ASSERT_TRUE(texts.next());
    EXPECT_EQ(texts.asText(0), utf8(seed::kPartners[1].ico));

    // Closing in the middle of streamed rows frees the connection for the next statement.
    run(blobs, QStringLiteral("select id, obsah from doklady order by id"));
    ASSERT_TRUE(blobs.next());
    // All three setters refuse while a result is open, so a statement can't change under the rows
    // being read.
    EXPECT_THROW(blobs.setSQL(QStringLiteral("select 1")), AppError);   // not while open
    EXPECT_THROW(blobs.setParams({}), AppError);
    EXPECT_THROW(blobs.setRowByRow(false), AppError);
    // Closed after the second row with the rest unread. The next statement shares the connection
    // and relies on this.
    blobs.close();
    texts.close();
    // This statement has no blob column, so streaming has to be asked for. That covers the same
    // early close for plain text rows.
    texts.setRowByRow(true);
    run(texts, QStringLiteral("select ico from adresar order by id"));
    ASSERT_TRUE(texts.next());
    EXPECT_EQ(texts.asText(0), utf8(seed::kPartners[1].ico));
    texts.close();
    run(other, QStringLiteral("select count(*) from smlouvy_doklady"));
    EXPECT_EQ(other.asText(0), QStringLiteral("3"));
    // The queries above would reconnect by themselves after a loss, but here the connection must
    // at least be up at the end.
    EXPECT_TRUE(connection.connected());
}

}   // namespace
