#pragma once

#include <QString>

// Text the database client hands back (error messages, column names), as the client gives it.
// The server sends it in the connection's character set, cp1250, names quoted in messages
// included; the client's own messages are ASCII.
QString clientText(const char *bytes);
