#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

// Shuts the program's other windows while a dialog is open without the toolkit's modality. The
// windows on screen when the shutter is made (the open preview window, the alert, another
// dialog) take no input until it goes; windows shown later, by an activation in the dialog's own
// loop, answer as usual. A shut window that is hidden meanwhile is opened again at once, so that
// it takes input when it is shown next, and so is one that the program brings to the front again
// (raise()) for a new showing; one destroyed meanwhile is forgotten. A shut window is disabled,
// and its input is held back before any event filter of its own sees it.
class WindowShutter : public QObject {
public:
    // Shuts every visible, enabled top-level window except the dialog and its own windows, the
    // menus and tool tips, and the tray icon.
    explicit WindowShutter(const QWidget *dialog);
    ~WindowShutter() override;
    WindowShutter(const WindowShutter &) = delete;
    WindowShutter &operator=(const WindowShutter &) = delete;

    // The windows shut by this and not opened again since.
    std::vector<QWidget *> shutWindows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool staysOpen(const QWidget *window, const QWidget *dialog);
    bool isShut(const QWidget *window) const;
    void open(QWidget *window);

    std::vector<QPointer<QWidget>> shut_;
};
