#pragma once

#include "core/FileHandle.h"

#include <QString>

class DbQuery;

// Writes the blob column `obsah` of the query's current row to path. NULL or no row writes
// nothing. The bytes are streamed into a temporary file beside the target and renamed into place,
// so a transfer that breaks off never leaves a truncated document. The document is the user's
// own (mode 0600), whatever the umask. A file that cannot be created
// throws AppError("Cannot create file \"<path>\". <reason>"); the temporary file is removed.
// Under a WaitControl that is cancelled before the rename, the target is left alone (AppError).
// The written file stays open: what is returned reads exactly the bytes written, even once
// another file has taken its name (null when nothing was written).
SharedFile saveDocument(const DbQuery &query, const QString &path);
