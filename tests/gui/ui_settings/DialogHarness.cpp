/*
 * Runs a real settings dialog against an INI file in a temporary folder and reads that file back
 * with a small parser of its own. SetUp gives the dialog callbacks that supply iniPath and collect
 * hot key codes in the fixture, as the error presenter does with messages. A test's steps run
 * inside the dialog's modal loop through whileOpen, and the click helpers act on its child widgets
 * by object name.
 */
#include "DialogHarness.h"
#include "Display.h"
#include "FindChild.h"

#include "core/ErrorBox.h"
#include "ui/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

std::map<QString, IniSection> readIniFile(const QString &path)
{
    std::map<QString, IniSection> sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sections;
    IniSection *current = nullptr;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated header goes on filling the same section. Lines before the first header
            // are dropped, as current is still null.
            current = &sections[line.mid(1, line.size() - 2)];
        } else if (current && line.contains(QLatin1Char('='))) {
            // Only the first equals sign splits: "a=b=c" gives key "a" and value "b=c", with no
            // spaces trimmed.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            current->emplace_back(line.left(eq), line.mid(eq + 1));
        }
    }
    return sections;
}

void DialogTest::SetUp()
{
    MV_REQUIRE_DISPLAY();
    ASSERT_TRUE(dir.isValid());
    iniPath = dir.filePath(QStringLiteral("mirvaklon.INI"));
    ErrorBox::setPresenter([this](const QString &message) { errors << message; });
    form = std::make_unique<SettingsDialog>([this] { return iniPath; },
                                            [this](std::uint16_t code) { hotKeys.push_back(code); });
}

void DialogTest::TearDown()
{
    // The dialog and the presenter both hold lambdas that capture this, so neither may outlive the
    // fixture.
    form.reset();
    ErrorBox::setPresenter(nullptr);
}

void DialogTest::writeIni(const QByteArray &utf8Text)
{
    QFile file(iniPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(utf8Text);
}

QString DialogTest::iniValue(const QString &section, const QString &key) const
{
    const auto all = ini();
    const auto s = all.find(section);
    if (s == all.end())
        return QStringLiteral("<no section>");
    // With duplicate keys the first in file order wins.
    for (const auto &[k, v] : s->second)
        if (k == key)
            return v;
    return QStringLiteral("<no key>");
}

void DialogTest::whileOpen(const std::function<void()> &inside, bool forNewCompany)
{
    bool ran = false;
    // Queued before the modal call blocks, so it is that call's event loop that runs it.
    QTimer::singleShot(0, form.get(), [&] {
        ran = true;
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get())) << "the dialog never became active";
        inside();
        if (form->isVisible())
            QTest::mouseClick(child<QPushButton>(form, "JvTransparentButton1"), Qt::LeftButton);
        if (form->isVisible()) {
            ADD_FAILURE() << "the close button did not close the dialog";
            // Ends the modal loop, or the test would hang here.
            form->reject();
        }
    });
    if (forNewCompany)
        form->openForNewCompany();
    else
        form->openModal();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(form->isVisible());
}

void DialogTest::clickIndicator(QWidget *button)
{
    QStyleOptionButton opt;
    opt.initFrom(button);
    const bool radio = qobject_cast<QRadioButton *>(button) != nullptr;
    // In a wide widget the middle can lie beyond the label, where a click toggles nothing.
    const QRect box = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, box.center());
}

void DialogTest::chooseMode(int index)
{
    clickIndicator(child<RadioGroup>(form, "RadioGroup3")->button(index));
}

QString DialogTest::customCaption() const
{
    return child<RadioGroup>(form, "RadioGroup3")->items().value(2);
}

QWidget *DialogTest::focused() const
{
    return QApplication::focusWidget();
}
