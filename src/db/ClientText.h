#pragma once

#include <QString>

// Text the database client hands back (error messages, column names), as the client gives it.
// Messages made before the connection's character set is agreed come in UTF-8, later ones in
// cp1250: bytes that are valid UTF-8 are read as such, anything else as cp1250.
QString clientText(const char *bytes);
