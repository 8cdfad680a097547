#pragma once

#include <QString>
#include <functional>

// The last memory: lastNumber (last number shown, resolved again by the tray entry) and
// lastInput (last text offered to the input box or not found), with their three updates.
class LastMemory {
public:
    // Told the tray entry's new caption and enabled state at every update.
    std::function<void(const QString &caption, bool enabled)> onEntryChanged;

    const QString &lastNumber() const { return lastNumber_; }
    const QString &lastInput() const { return lastInput_; }
    void setLastInput(const QString &text) { lastInput_ = text; }

    void shown(const QString &number);   // "poslední: N", enabled
    void miss(const QString &number);   // "poslední:", disabled; lastInput = N
    void forget();   // "poslední:", disabled

private:
    void entry(const QString &caption, bool enabled);

    QString lastNumber_;
    QString lastInput_;
};
