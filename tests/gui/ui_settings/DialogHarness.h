#pragma once

#include "ui/SettingsDialog.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

// One section of a settings file as written: keys with their raw values, in file order.
using IniSection = std::vector<std::pair<QString, QString>>;
// The settings file as plain text parsed independently of the program's reader: section name to keys.
std::map<QString, IniSection> readIniFile(const QString &path);

// A SettingsDialog with a settings file in a throw-away folder, the hot key codes it sets and the messages
// its error box shows.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void writeIni(const QByteArray &utf8Text);
    std::map<QString, IniSection> ini() const { return readIniFile(iniPath); }
    QString iniValue(const QString &section, const QString &key) const;

    // Opens the dialog modally, runs inside() once it is shown and active, closes it with the
    // close button unless inside() closed it, and returns after the modal loop ended.
    void whileOpen(const std::function<void()> &inside, bool forNewCompany = false);

    // Real mouse clicks on the box or radio indicator.
    static void clickIndicator(QWidget *button);
    void chooseMode(int index);
    QString customCaption() const;
    QWidget *focused() const;

    QTemporaryDir dir;
    QString iniPath;
    std::vector<std::uint16_t> hotKeys;
    QStringList errors;
    std::unique_ptr<SettingsDialog> form;
};
