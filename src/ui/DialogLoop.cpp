#include "ui/DialogLoop.h"

#include "ui/WindowShutter.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>

int runDialogLoop(QDialog &dialog)
{
    if (dialog.isVisible()) {
        dialog.raise();
        dialog.activateWindow();
        return 0;
    }
    dialog.setWindowModality(Qt::NonModal);
    dialog.setResult(0);
    const WindowShutter shutter(&dialog);
    const QPointer<QDialog> self(&dialog);
    dialog.show();
    // An answer given while showing (an error box's loop in the restore) ends the matter without a loop.
    if (self && dialog.isVisible()) {
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Hidden without an answer (hide() rather than done()): over as well.
        QObject::connect(dialog.windowHandle(), &QWindow::visibleChanged, &loop, [&loop](bool visible) {
            if (!visible)
                loop.quit();
        });
        loop.exec(QEventLoop::DialogExec);
    }
    return self ? dialog.result() : 0;
}
