#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class LastMemory;

// What process() reads from the settings file at every call.
struct ResolverSettings {
    bool invoice = false;   // CheckBox1_Checked
    bool card = false;   // CheckBox2_Checked
    bool order = false;   // CheckBox3_Checked
    bool inputBox = false;   // CheckBox4_Checked
    bool contract = false;   // CheckBox5_Checked
    int displayMode = 1;   // RadioGroup2_ItemIndex
};

// Where the classifier dispatches to: the main window provides these.
class ResolverTargets {
public:
    virtual ~ResolverTargets() = default;
    virtual ResolverSettings readSettings() = 0;
    virtual int yearFormat() = 0;   // the settings dialog's year format: 1 four digits
    virtual void closePreview() = 0;   // close an open preview, process pending events
    virtual void showCompanyCard(const QString &number) = 0;   // showPreview with the company number
    virtual void invoiceLookup(const QString &number, int displayMode) = 0;
    virtual void orderLookup(const QString &number, int displayMode) = 0;
    virtual void contractLookup(const QString &number) = 0;
    // The input box shown modally with text; the typed text on OK, nothing on "storno".
    virtual std::optional<QString> inputBox(const QString &text) = 0;
};

// process(): classifies one text and dispatches it.
class Resolver {
public:
    Resolver(ResolverTargets &targets, LastMemory &memory, std::function<QDate()> today);

    void process(const QString &text);

private:
    ResolverTargets &targets_;
    LastMemory &memory_;
    std::function<QDate()> today_;
};
