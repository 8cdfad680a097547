#include "ClearTextLogin.h"

#include "ClientLibrary.h"

#include <mysql/plugin_auth.h>

#include <cstdarg>
#include <cstring>
#include <mutex>

namespace {

// An authentication plugin as the client library's plugin interface (version 1.0) lays it out:
// the common plugin header, then the one function of its kind.
struct AuthenticationPlugin {
    MYSQL_CLIENT_PLUGIN_HEADER
    int (*authenticateUser)(MYSQL_PLUGIN_VIO *vio, MYSQL *mysql);
};
constexpr int kAuthenticationPluginType = 2;
constexpr unsigned int kAuthenticationInterfaceVersion = 0x0100;

thread_local bool t_refused = false;

// Whether the password would cross the connection encrypted. A server that names this method in
// its greeting has it run before the client's first packet, and the client starts TLS only when
// sending that packet: it does so when it was told to use TLS and the server offers it, and fails
// the login before sending anything when TLS cannot be started. Any later packet follows TLS or
// none at all.
bool encrypted(MYSQL *mysql)
{
    return clientLibrary().mysql_get_ssl_cipher(mysql) ||
           (mysql->options.use_ssl && (mysql->server_capabilities & CLIENT_SSL));
}

int authenticate(MYSQL_PLUGIN_VIO *vio, MYSQL *mysql)
{
    if (!encrypted(mysql)) {
        t_refused = true;
        return CR_ERROR;
    }
    const char *password = mysql->passwd ? mysql->passwd : "";
    // The method's one packet: the password and its terminating zero.
    const int rc = vio->write_packet(vio, reinterpret_cast<const unsigned char *>(password),
                                     int(std::strlen(password) + 1));
    return rc ? CR_ERROR : CR_OK;
}

AuthenticationPlugin g_plugin = {
    kAuthenticationPluginType,
    kAuthenticationInterfaceVersion,
    "mysql_clear_password",
    "mirvaklon",
    "Clear-text login on encrypted connections only",
    {1, 0, 0},
    "GPL",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    authenticate,
};

}   // namespace

namespace ClearTextLogin {

bool install(st_mysql *mysql)
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [mysql] {
        installed = clientLibrary().mysql_client_register_plugin(
                        mysql, reinterpret_cast<st_mysql_client_plugin *>(&g_plugin)) != nullptr;
    });
    return installed;
}

bool refused()
{
    return t_refused;
}

void reset()
{
    t_refused = false;
}

}   // namespace ClearTextLogin
