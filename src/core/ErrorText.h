#pragma once

#include <QString>

// Texts of the application's default error handling.
namespace ErrorText {

// The application title: the executable's file name up to its first full stop,
// first letter upper case, every letter after it lower case ("mirvaklon" -> "Mirvaklon").
QString applicationTitle(const QString &executableFileName);

// The error box's text: the message with a full stop added when its last
// character sorts above ".".
QString boxText(const QString &message);

}   // namespace ErrorText
