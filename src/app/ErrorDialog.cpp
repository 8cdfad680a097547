#include "ErrorDialog.h"

#include "core/ErrorText.h"
#include "core/ProgramFolder.h"
#include "platform/FontSelection.h"

#include <QMessageBox>

void showErrorDialog(const QString &message)
{
    FontSelection::keepFontsForOwnTexts();
    QMessageBox box(QMessageBox::Critical, ErrorText::applicationTitle(executableFileName()),
                    ErrorText::boxText(message), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}
