#pragma once

#include <mysql.h>

// The functions of the MariaDB client library that the connection and its queries call.
// clang-format off
#define MV_CLIENT_FUNCTIONS(X) \
    X(mysql_init) X(mysql_optionsv) X(mysql_real_connect) X(mysql_close) X(mysql_errno) X(mysql_error) \
    X(mysql_num_fields) X(mysql_fetch_fields) X(mysql_free_result) \
    X(mysql_stmt_init) X(mysql_stmt_bind_param) \
    X(mysql_stmt_result_metadata) X(mysql_stmt_bind_result) X(mysql_stmt_store_result) \
    X(mysql_stmt_fetch) X(mysql_stmt_fetch_column) X(mysql_stmt_close) X(mysql_stmt_errno) X(mysql_stmt_error) \
    X(mysql_stmt_attr_set) X(mariadb_stmt_execute_direct) X(mysql_get_ssl_cipher) X(mysql_client_register_plugin) \
    X(mysql_get_socket)
// clang-format on

// The client library, loaded when the first connection is made rather than with the program: a
// start that never reaches a database neither maps it nor the TLS libraries it brings along.
struct ClientLibrary {
#define MV_CLIENT_MEMBER(name) decltype(&::name) name = nullptr;
    MV_CLIENT_FUNCTIONS(MV_CLIENT_MEMBER)
#undef MV_CLIENT_MEMBER
};

// Loads the library on the first call. Throws AppError when it cannot be loaded or lacks a
// function; a later call tries again.
const ClientLibrary &clientLibrary();
