#pragma once

#include "core/FileHandle.h"

#include <QString>

// Where a found document or a miss goes: the preview window, the desktop's PDF application,
// the not-found alert. The main window provides these.
class Presentation {
public:
    virtual ~Presentation() = default;
    // showPreview: a new preview window on a file name in the program folder or a company number.
    // `written`, when given, is the file just written under that name: the window shows it,
    // not whatever the name leads to by then.
    virtual void showPreview(const QString &request, SharedFile written = nullptr) = 0;
    // openFile: the desktop's "open" on a full path; whether it succeeded.
    virtual bool openFile(const QString &path) = 0;
    // The not-found alert with its message.
    virtual void showNotFound(const QString &message) = 0;
};
