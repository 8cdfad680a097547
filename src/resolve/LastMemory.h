#pragma once

#include <QString>
#include <functional>

// The last memory: PosledniCislo (last number shown, resolved again by the tray entry) and
// PosledniVstup (last text offered to the input box or not found), with their three updates.
class LastMemory {
public:
    // Told the tray entry's new caption and enabled state at every update.
    std::function<void(const QString &caption, bool enabled)> onEntryChanged;

    const QString &PosledniCislo() const { return posledniCislo_; }
    const QString &PosledniVstup() const { return posledniVstup_; }
    void setPosledniVstup(const QString &text) { posledniVstup_ = text; }

    void shown(const QString &number);   // "poslední: N", enabled
    void miss(const QString &number);    // "poslední:", disabled; PosledniVstup = N
    void forget();                       // "poslední:", disabled

private:
    void entry(const QString &caption, bool enabled);

    QString posledniCislo_;
    QString posledniVstup_;
};
