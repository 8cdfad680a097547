#include "ErrorDialog.h"

#include "core/ErrorText.h"
#include "core/ProgramFolder.h"
#include "ui/MonitorPlace.h"

#include <QMessageBox>
#include <QScreen>

namespace {
// Qt centres a dialog without a parent on the monitor under the pointer; the box belongs in the
// middle of the primary monitor like the program's other windows.
class ErrorMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        // The box takes its size here, before the window is mapped; the frame is not known yet.
        QMessageBox::showEvent(event);
        if (const QScreen *s = MonitorPlace::monitorFor(*this))
            move(MonitorPlace::centred(s->availableGeometry(), frameGeometry().size().expandedTo(size())));
    }
};
}   // namespace

void showErrorDialog(const QString &message)
{
    ErrorMessageBox box(QMessageBox::Critical, ErrorText::applicationTitle(executableFileName()),
                        ErrorText::boxText(message), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}
