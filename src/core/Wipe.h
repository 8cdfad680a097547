#pragma once

class QByteArray;
class QString;

// Overwrites a secret's characters and empties it. Implicitly shared text is overwritten only by
// its last holder: the others merely let go of it, so every holder wipes its copy.
void wipe(QString &text);
void wipe(QByteArray &bytes);
