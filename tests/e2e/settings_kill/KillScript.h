#pragma once

#include <QString>

class IniDocument;
class IniFile;

// The writes the kill test's writer performs, one file write per step, so that the test can
// replay them and know every whole state the file may be in. Step n of writer w writes a payload
// into section "W<w>A" (even n) or "W<w>B" (odd n); every tenth step erases "W<w>B" instead.
// Payloads grow and shrink between 0 and 8000 characters of Czech text, and carry their own
// step number, so a torn or mixed value shows.
namespace KillScript {

QString section(int writer, qint64 step);
QString payload(int writer, qint64 step);
bool isErase(qint64 step);

// True when value is a complete payload of writer, for a step of the section's parity.
bool isWholePayload(const QString &value, int writer, bool oddStep);

void apply(IniFile &file, int writer, qint64 step);
void apply(IniDocument &doc, int writer, qint64 step);

}   // namespace KillScript
