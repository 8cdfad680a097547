#pragma once

#include <QString>

// The application's error box: error icon, the application title as caption, and the message
// with the full-stop rule. Installed as the presenter of ErrorBox at start.
void showErrorDialog(const QString &message);
