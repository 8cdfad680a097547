#include "core/ErrorBox.h"
#include "resources/Style.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct LookSnapshot {
    QString style;
    QPalette palette;
    QString sheet;
};

LookSnapshot currentLook()
{
    return {QApplication::style()->name(), QApplication::palette(), qApp->styleSheet()};
}

// A look that no compiled-in definition produces, so any partial change shows.
void setBaselineLook()
{
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication::setPalette(QPalette(QColor(0x33, 0x77, 0x33)));
    qApp->setStyleSheet(QString());
}

QStringList warningsSeen;

void recordWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warningsSeen << message;
}

class StyleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setBaselineLook();
        ErrorBox::setPresenter([this](const QString &message) { shown << message; });
    }
    void TearDown() override { ErrorBox::setPresenter(nullptr); }

    QStringList shown;
};

TEST_F(StyleTest, SapphireKamriReplacesTheLookWithoutAnyMessage)
{
    ASSERT_TRUE(applyStyle(*qApp));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();

    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    const QPalette palette = QApplication::palette();
    EXPECT_NE(palette.color(QPalette::Highlight),
              QApplication::style()->standardPalette().color(QPalette::Highlight))
        << "the accent colour is Fusion's own";
    // Disabled controls must look disabled.
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::Text),
              palette.color(QPalette::Active, QPalette::Text));
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::ButtonText),
              palette.color(QPalette::Active, QPalette::ButtonText));
}

TEST_F(StyleTest, SheetParsesForEveryKindOfControlTheProgramShows)
{
    warningsSeen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
    ASSERT_TRUE(applyStyle(*qApp));
    // Qt parses the sheet only when it polishes a widget, and drops a sheet it cannot parse with a warning.
    QWidget window;
    QPushButton button(QStringLiteral("OK"), &window);
    QPushButton flat(QStringLiteral("zavřít"), &window);
    flat.setFlat(true);
    QLineEdit edit(&window);
    QCheckBox check(QStringLiteral("Sledovat číslo faktury"), &window);
    QRadioButton radio(QStringLiteral("na čtyři místa"), &window);
    QGroupBox group(QStringLiteral(" Číslování faktur - rok "), &window);
    QTableView table(&window);
    QMenu menu;
    menu.addAction(QStringLiteral("vyhledat firmu"));
    window.grab();
    menu.grab();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warningsSeen.isEmpty()) << warningsSeen.join(u'\n').toStdString();
}

struct ControlHeights {
    int check;
    int radio;
    int edit;
    int button;
    int closeButton;
    int indicator;
};

// Size hints of the dialogs' controls at their fonts (Tahoma's stand-in at 11 and 13 pixels).
ControlHeights controlHeights()
{
    QFont dialogFont(QStringLiteral("DejaVu Sans"));
    dialogFont.setPixelSize(11);
    QFont buttonFont(dialogFont);
    buttonFont.setPixelSize(13);

    QCheckBox check(QStringLiteral("Sledovat číslo faktury"));
    check.setFont(dialogFont);
    QRadioButton radio(QStringLiteral("na čtyři místa"));
    radio.setFont(dialogFont);
    QLineEdit edit(QStringLiteral("12345679"));
    edit.setFont(dialogFont);
    QPushButton button(QStringLiteral("storno"));
    button.setFont(dialogFont);
    QPushButton close(QStringLiteral("zavřít"));
    close.setFont(buttonFont);
    close.setFlat(true);
    return {
        check.sizeHint().height(), radio.sizeHint().height(),
        edit.sizeHint().height(),  button.sizeHint().height(),
        close.sizeHint().height(), check.style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &check)};
}

// The dialogs place controls at fixed sizes (check boxes 17, edits 19, buttons 25 and 35 pixels
// high); the look must not make their contents need more.
TEST_F(StyleTest, ControlsFitTheFixedSizesOfTheDialogs)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    const ControlHeights fusion = controlHeights();
    ASSERT_TRUE(applyStyle(*qApp));
    const ControlHeights look = controlHeights();

    // Fusion's check box hint keeps room for the focus frame around a 17-pixel box; no more than that.
    EXPECT_LE(look.check, fusion.check);
    EXPECT_LE(look.radio, fusion.radio);
    EXPECT_LE(look.indicator, 17);
    EXPECT_LE(look.edit, 19);
    EXPECT_LE(look.button, 25);
    EXPECT_LE(look.closeButton, 35);
}

// The "transparent" buttons show the window behind them; ordinary buttons have a face of their own.
TEST_F(StyleTest, FlatButtonsShowTheWindowBehindThem)
{
    ASSERT_TRUE(applyStyle(*qApp));
    QWidget window;
    window.resize(200, 60);
    window.setAutoFillBackground(true);
    QPushButton flat(&window);
    flat.setFlat(true);
    flat.setGeometry(10, 10, 80, 35);
    QPushButton plain(&window);
    plain.setGeometry(110, 10, 80, 35);

    const QImage image = window.grab().toImage();
    const QColor windowColour = QApplication::palette().color(QPalette::Window);
    EXPECT_EQ(image.pixelColor(50, 27), windowColour);
    EXPECT_NE(image.pixelColor(150, 27), windowColour);
}

TEST_F(StyleTest, MissingOrUnusableLookIsNamedAndLeavesTheLookAsItWas)
{
    // Compiled into this test: each definition is broken in one way (see looks/).
    const QString names[] = {
        QStringLiteral("Windows10 Dark"), QStringLiteral(""),           QStringLiteral("Not Json"),
        QStringLiteral("Unknown Role"),   QStringLiteral("Bad Colour"), QStringLiteral("No Base"),
        QStringLiteral("No Sheet"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        shown.clear();
        setBaselineLook();
        const LookSnapshot before = currentLook();

        EXPECT_FALSE(applyStyle(*qApp, name));

        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front().contains(QStringLiteral("'%1'").arg(name))) << shown.front().toStdString();
        const LookSnapshot after = currentLook();
        EXPECT_EQ(after.style, before.style);
        EXPECT_TRUE(after.palette == before.palette);
        EXPECT_EQ(after.sheet, before.sheet);
    }
}

}   // namespace
