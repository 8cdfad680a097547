#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One control property the settings dialog keeps in the file. The key is "<control>_<property>".
// A single value travels as the text the file holds: get gives it for saving (and as the default
// when the file lacks the key), set applies a text read from the file by the property's rule. A
// list has its items instead.
struct StoredProp {
    static StoredProp integer(QString key, std::function<int()> get, std::function<void(int)> set);
    static StoredProp boolean(QString key, std::function<bool()> get, std::function<void(bool)> set);
    static StoredProp text(QString key, std::function<QString()> get,
                           std::function<void(const QString &)> set);
    static StoredProp list(QString key, std::function<QStringList()> get,
                           std::function<void(const QStringList &)> set);

    bool isList() const { return bool(getList); }

    QString key;
    std::function<QString()> get;
    std::function<void(const QString &)> set;
    std::function<QStringList()> getList;
    std::function<void(const QStringList &)> setList;
};

// The settings dialog's storage: restores every stored property before
// each opening and saves them all at each closing, in the order given, into one section.
// A list entry lives in its own subsection "<section>.<key>" with "Count" and "Item0", "Item1", ...
class DialogStorage {
public:
    DialogStorage(std::function<QString()> pathProvider, QString section, std::vector<StoredProp> props);

    // Before an opening. Each key is read with the control's current value as the default, trimmed
    // of blanks and control characters, and set: an integer by the integer rule (no integer: 0),
    // a Boolean from "True"/"False" in any case (other text: unchanged), a text as it is. A list
    // takes "Count" items when "Count" is from 1 to 1024 (else it stays as it is); a missing item
    // is empty. "FormVersion" below 0 restores nothing. Entries whose key is in skipKeys are left
    // alone (the opening for a new company number skips "Edit1_Text"). An error while restoring
    // one entry is ignored.
    void restore(const QStringList &skipKeys = {});
    // At a closing, once restored. Writes "FormVersion" = 0 first, then every entry, trimmed; a
    // value that begins and ends with the same quote character (a lone quote too) is written inside
    // one more pair of double quotes, so it reads back unchanged. A list erases its subsection and
    // writes "Count" and the items when it has any. The first refused write ends the save and
    // throws AppError("Unable to write to <path>"); the values are then not marked saved.
    void save();
    // At program end: saves only when the values were restored and not saved since.
    void saveIfOpen();
    // At the session manager's save request: writes as saveIfOpen() does but leaves the values
    // unsaved, so that the closing or the end writes them again with what changed meanwhile.
    void saveCopyIfOpen();

    bool restored() const { return restored_; }
    bool saved() const { return saved_; }

private:
    void writeAll();

    std::function<QString()> pathProvider_;
    QString section_;
    std::vector<StoredProp> props_;
    bool restored_ = false;
    bool saved_ = false;
};
