#include "FakeClearTextServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mysql.h>

#include <string>

using mvtest::FakeClearTextServer;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr const char *kUser = "fake_user";
constexpr const char *kPassword = "Secret-Pw-123";

struct Outcome {
    bool connected;
    unsigned int error;
    std::string message;
};

// A login with the stock client library; restrictedTo, when given, lists the only
// authentication plugins the client may use.
Outcome logIn(const FakeClearTextServer &server, const char *restrictedTo = nullptr)
{
    MYSQL *mysql = mysql_init(nullptr);
    unsigned int protocol = MYSQL_PROTOCOL_TCP;
    unsigned int timeout = 5;
    my_bool clearText = 1;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_optionsv(mysql, MYSQL_ENABLE_CLEARTEXT_PLUGIN, &clearText);
    if (restrictedTo)
        mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, restrictedTo);
    const bool connected = mysql_real_connect(mysql, "127.0.0.1", kUser, kPassword, "firma_x",
                                              unsigned(server.port()), nullptr, 0);
    Outcome outcome{connected, mysql_errno(mysql), mysql_error(mysql)};
    mysql_close(mysql);
    return outcome;
}

TEST(FakeClearTextServerTest, ClientAllowedClearTextSendsThePasswordAsItIs)
{
    struct Case {
        const char *what;
        FakeClearTextServer::Options options;
        const char *answeredWith;   // the plugin the client's first answer names
    };
    const Case cases[] = {
        {"asked in the greeting", {}, "mysql_clear_password"},
        {"asked by a switch after the greeting", {.switchToClearText = true}, "mysql_native_password"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeClearTextServer server(c.options);
        const Outcome outcome = logIn(server);
        EXPECT_FALSE(outcome.connected);
        EXPECT_EQ(outcome.error, 1045u);
        EXPECT_THAT(outcome.message, HasSubstr("Access denied"));
        EXPECT_EQ(server.connections(), 1);
        const std::string received = server.received();
        EXPECT_THAT(received, HasSubstr(std::string(kUser) + '\0'));
        EXPECT_THAT(received, HasSubstr(c.answeredWith));
        EXPECT_THAT(received, HasSubstr(kPassword));
    }
}

TEST(FakeClearTextServerTest, ClientHeldToHashedLoginsRefusesTheSwitchAndKeepsThePassword)
{
    FakeClearTextServer server({.switchToClearText = true});
    const Outcome outcome = logIn(server, "mysql_native_password");
    EXPECT_FALSE(outcome.connected);
    EXPECT_NE(outcome.error, 1045u) << "the client itself should have given up";
    EXPECT_EQ(server.connections(), 1);
    // The hashed answer to the greeting came; the password did not.
    EXPECT_THAT(server.received(), HasSubstr(std::string(kUser) + '\0'));
    EXPECT_THAT(server.received(), Not(HasSubstr(kPassword)));
}

}   // namespace
