#include "ErrorDialog.h"

#include "core/ErrorText.h"
#include "core/ProgramFolder.h"

#include <QMessageBox>

void showErrorDialog(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, ErrorText::applicationTitle(executableFileName()),
                    ErrorText::boxText(message), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}
