#pragma once

#include "IniDocument.h"

#include <QString>
#include <functional>
#include <optional>

// The general settings accessor of the main form. Each call reads or writes one key of the
// settings file in the selected section: the default one, or the one a Section names while it
// lives. A Section lives across no event processing: a nested activation would read its section.
class SettingsStore {
public:
    // pathProvider is asked at every access, so the file follows the running executable.
    // installationPath, when given, names the installation's file: keys of its sections "LogOn" and
    // "http" that the user's file lacks are read there (the user's file wins key by key).
    SettingsStore(std::function<QString()> pathProvider, QString defaultSection,
                  std::function<QString()> installationPath = {});

    // While a Snapshot lives, reads come from one reading of the file taken when it was made, so a
    // run of reads opens the file once. Only for runs with no event processing inside: what the
    // file holds is then the same for all of them. A write through the storage ends it (the reads
    // after it go to the file again); an inner Snapshot keeps the outer one's reading.
    class Snapshot {
    public:
        explicit Snapshot(SettingsStore &storage);
        ~Snapshot();
        Snapshot(const Snapshot &) = delete;
        Snapshot &operator=(const Snapshot &) = delete;

    private:
        SettingsStore &storage_;
        bool taken_;
    };

    // Selects a section for the reads and writes made while it lives; the previous selection
    // comes back when it ends.
    class Section {
    public:
        Section(SettingsStore &storage, const QString &section);
        ~Section();
        Section(const Section &) = delete;
        Section &operator=(const Section &) = delete;

    private:
        SettingsStore &storage_;
        QString previous_;
    };

    // The section a Section selected, or empty for the default one.
    const QString &selectedSection() const { return section_; }

    // Default when the key is missing; a key present with an empty value gives the empty text.
    QString readString(const QString &ident, const QString &defaultValue) const;
    // Decimal, or hexadecimal after a leading "0x" or "0X" (the rule in IniInteger.h); missing,
    // empty or no integer gives the default.
    int readInteger(const QString &ident, int defaultValue) const;
    // Decimal text; the file holds it when the call returns. Throws AppError when refused.
    void writeInteger(const QString &ident, int value);

    QString filePath() const { return pathProvider_(); }

private:
    QString currentSection() const { return section_.isEmpty() ? defaultSection_ : section_; }
    std::optional<QString> read(const QString &ident) const;

    std::optional<QString> readFrom(const std::optional<std::optional<IniDocument>> &snapshot,
                                    const std::function<QString()> &path, const QString &ident) const;

    std::function<QString()> pathProvider_;
    std::function<QString()> installationPath_;
    QString defaultSection_;
    QString section_;
    // The Snapshot's reading: nothing inside when the file was missing or unreadable.
    std::optional<std::optional<IniDocument>> snapshot_;
    std::optional<std::optional<IniDocument>> installationSnapshot_;
};
