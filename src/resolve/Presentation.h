#pragma once

#include <QString>

// Where a found document or a miss goes: the preview window, the desktop's PDF application,
// the not-found alert. The main window provides these.
class Presentation {
public:
    virtual ~Presentation() = default;
    // showPreview: a new preview window on a file name in the program folder or a company number.
    virtual void showPreview(const QString &request) = 0;
    // openFile: the desktop's "open" on a full path; whether it succeeded.
    virtual bool openFile(const QString &path) = 0;
    // The not-found alert with its message.
    virtual void showNotFound(const QString &message) = 0;
};
