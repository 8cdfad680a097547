#pragma once

#include "core/FileHandle.h"
#include "core/DataFolder.h"
#include "core/ProgramFolder.h"

#include <QString>
#include <QWidget>
#include <functional>

class SettingsStore;
class QPushButton;
class ContentViewer;

// The preview window "Form3": borderless, always on top, docked at the right edge of
// the primary monitor, showing a PDF file of the program folder or a company's card page. Created
// for one showing and destroyed, deferred to the event loop, after its close.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // owner: the main form, which destroys a window still open when the program ends. previewRequest and
    // companyNumber are the main form's fields, read when the window is shown; storage is its settings
    // accessor. programFolder gives the folder of the PDF files (the program writes them there);
    // index.html is read beside the executable.
    PreviewWindow(QWidget *owner, SettingsStore &storage, const QString &previewRequest,
                  const QString &companyNumber, std::function<QString()> programFolder = dataFolder);
    ~PreviewWindow() override;

    // The file just written under the requested name, which the window shows instead of opening
    // the name again.
    void setWrittenDocument(SharedFile written) { written_ = std::move(written); }

    // Closes the window; one that is already closing only navigates away from its page again.
    void requestClose();
    bool closing() const { return closing_; }

    // The window's place on a primary monitor of the given full rectangle (which need not start at
    // 0,0): 800 wide, 25 pixels free above, to the right and below. Nothing is clamped.
    static QRect placeOn(const QRect &monitor);
    // The primary monitor's full rectangle in the desktop's logical coordinates.
    static QRect primaryMonitor();
    // Processes the pending events until none is left, including the deferred destruction of
    // windows closed at this level.
    static void processPendingEvents();

signals:
    // The close has run to its end (the page left, pending events processed): the window is no
    // longer the one open preview.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onShow();
    void onClose();
    void onCloseButton();
    QString indexAddress() const;

    SettingsStore &storage_;
    const QString &previewRequest_;
    const QString &companyNumber_;
    std::function<QString()> programFolder_;
    SharedFile written_;
    bool closing_ = false;

    // The controls; each carries its component name as object name.
    QWidget *panel_ = nullptr;
    QPushButton *closeButton_ = nullptr;
    ContentViewer *viewer_ = nullptr;
};
