// The preview window's address and place rules, and how the viewer reads the addresses back.
#include "ui/PreviewAddress.h"
#include "ui/PreviewWindow.h"
#include "ui/viewer/ViewerAddress.h"

#include <QRect>
#include <gtest/gtest.h>

namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:8080/tarvel");

// One row of the address table. ico decides the outcome: with ".pdf" in it, it is a file name
// joined to folder; without it, it goes into icof= and firma into ico=. Row texts are char
// pointers and become QString inside the test.
struct ShowingCase {
    const char *what;
    const char *ico;
    const char *firma;
    const char *folder;
    const char *expected;
};

class Showing : public ::testing::TestWithParam<ShowingCase> {};

// kBase goes in with file rows too, and folder with card rows, so the table also shows that the
// unused one leaves no trace in the result.
TEST_P(Showing, GivesTheAddress)
{
    const ShowingCase &c = GetParam();
    EXPECT_EQ(PreviewAddress::forShowing(QString::fromUtf8(c.ico), QString::fromUtf8(c.firma), kBase,
                                         QString::fromUtf8(c.folder)),
              QString::fromUtf8(c.expected))
        << c.what;
}

// The slash count depends on how the folder begins. "C:/" gets three slashes in front, "/opt/"
// brings the third itself, and "//server" keeps its two after the three, which makes five. Card
// addresses put "/karta_firma.php" straight after the base, so the base carries no closing slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, Showing,
    ::testing::Values(ShowingCase{"invoice file, Windows folder with a blank", "fa.pdf", "27082440",
                                  "C:\\Program Files\\Rizarud\\", "file:///C:/Program Files/Rizarud/fa.pdf"},
                      ShowingCase{"network share keeps both leading slashes", "obj.pdf", "",
                                  "\\\\server\\share\\dir\\", "file://///server/share/dir/obj.pdf"},
                      ShowingCase{"POSIX folder: its own slash is the third one", "sml.pdf", "1",
                                  "/opt/tar vel/", "file:///opt/tar vel/sml.pdf"},
                      ShowingCase{"nothing is encoded in a file address", "mirvaklon.pdf", "",
                                  "/tmp/a%20b#c?d/", "file:///tmp/a%20b#c?d/mirvaklon.pdf"},
                      ShowingCase{"\".pdf\" anywhere makes a file name", "x.pdf.bak", "", "/p/",
                                  "file:///p/x.pdf.bak"},
                      ShowingCase{"card with the own company number", "12345679", "27082440", "/p/",
                                  "http://127.0.0.1:8080/tarvel/karta_firma.php?icof=12345679&ico=27082440"},
                      ShowingCase{"card without an own company number ends in &ico=", "12345678", "", "/p/",
                                  "http://127.0.0.1:8080/tarvel/karta_firma.php?icof=12345678&ico="},
                      ShowingCase{"upper-case FA.PDF is no file name", "FA.PDF", "27082440", "/p/",
                                  "http://127.0.0.1:8080/tarvel/karta_firma.php?icof=FA.PDF&ico=27082440"},
                      ShowingCase{"card values are inserted as they stand", "12 34&5", "a b", "/p/",
                                  "http://127.0.0.1:8080/tarvel/karta_firma.php?icof=12 34&5&ico=a b"}));

TEST(PreviewAddress, DefaultScriptsAndTheClosingPage)
{
    EXPECT_EQ(PreviewAddress::kDefaultScriptsAddress, QStringLiteral("http://localhost/tarvel"));
    EXPECT_EQ(PreviewAddress::forShowing(QStringLiteral("12345679"), QStringLiteral("1"),
                                         PreviewAddress::kDefaultScriptsAddress, QStringLiteral("/p/")),
              QStringLiteral("http://localhost/tarvel/karta_firma.php?icof=12345679&ico=1"));
    // fileAddress joins folder and name without looking for ".pdf", so it can address an HTML
    // page; in forShowing a text without ".pdf" is taken for a card number. The folder must bring
    // its closing separator.
    EXPECT_EQ(PreviewAddress::fileAddress(QStringLiteral("C:\\Rizarud\\"), QStringLiteral("index.html")),
              QStringLiteral("file:///C:/Rizarud/index.html"));
}

// The window is 800 wide and stands 25 from the right, top and bottom edges of the monitor. For
// 1024x768 at the origin, x = 1024 - 800 - 25 = 199 and height = 768 - 50 = 718; a monitor at x
// 1024 shifts that to 1223.
TEST(PreviewPlace, FollowsThePrimaryMonitorsFullRectangleUnclamped)
{
    // Both rectangles are x, y, width, height, not corner points.
    struct {
        QRect monitor;
        QRect expected;
    } cases[] = {
        {{0, 0, 1024, 768}, {199, 25, 800, 718}},
        {{0, 0, 1280, 1024}, {455, 25, 800, 974}},
        {{0, 0, 1920, 1080}, {1095, 25, 800, 1030}},
        // Smaller than the window: it reaches past the left edge.
        {{0, 0, 640, 480}, {-185, 25, 800, 430}},
        // Monitors right of, below and above left of the desktop's origin (logical coordinates).
        {{1024, 0, 1024, 768}, {1223, 25, 800, 718}},
        {{0, 768, 1280, 1024}, {455, 793, 800, 974}},
        {{-1920, -200, 1920, 1080}, {-825, -175, 800, 1030}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PreviewWindow::placeOn(c.monitor), c.expected)
            << c.monitor.x() << "," << c.monitor.y() << " " << c.monitor.width() << "x" << c.monitor.height();
}

TEST(ViewerAddress, SortsAddressesByWhatShowsThem)
{
    using Kind = ViewerAddress::Kind;
    struct {
        const char *address;
        Kind kind;
        // Filled for file addresses with an absolute path, even when the kind is Unknown as for
        // notes.txt; empty for web addresses and for "file:fa.pdf".
        const char *path;
    } cases[] = {
        {"file:///opt/x/fa.pdf", Kind::Pdf, "/opt/x/fa.pdf"},
        {"file:////opt/x/fa.pdf", Kind::Pdf, "/opt/x/fa.pdf"},
        {"file:///tmp/a b/HELP.PDF", Kind::Pdf, "/tmp/a b/HELP.PDF"},
        {"file:///opt/x/index.html", Kind::Html, "/opt/x/index.html"},
        {"FILE:///opt/x/page.htm", Kind::Html, "/opt/x/page.htm"},
        {"file:///opt/x/notes.txt", Kind::Unknown, "/opt/x/notes.txt"},
        {"file:fa.pdf", Kind::Unknown, ""},
        {"http://127.0.0.1/tarvel/karta_firma.php?icof=1&ico=", Kind::Web, ""},
        {"HTTPS://example.invalid/", Kind::Web, ""},
        {"ftp://127.0.0.1/fa.pdf", Kind::Unknown, ""},
        {"", Kind::Unknown, ""},
    };
    for (const auto &c : cases) {
        const ViewerAddress a = ViewerAddress::classify(QString::fromUtf8(c.address));
        EXPECT_EQ(a.kind, c.kind) << c.address;
        // QString compares null and empty as equal, so an empty expected path accepts either form.
        EXPECT_EQ(a.localPath, QString::fromUtf8(c.path)) << c.address;
    }
}

// Address and reader must agree that nothing is encoded. Decoding would turn "50%25 off" into "50%
// off", and ordinary URL parsing would end the path at the "#" of "#1?"; both would name another
// file. The folder "/" checks the shortest path, "/fa.pdf".
TEST(ViewerAddress, ReadsBackTheFileOfEveryPosixFolder)
{
    // Whatever the folder holds, the viewer opens the very file the address was made from.
    for (const char *folder : {"/opt/x/", "/tmp/a b/", "/tmp/50%25 off/", "/tmp/#1?/", "/tmp/ěščř ü/", "/"}) {
        const QString dir = QString::fromUtf8(folder);
        const ViewerAddress a =
            ViewerAddress::classify(PreviewAddress::fileAddress(dir, QStringLiteral("fa.pdf")));
        EXPECT_EQ(a.kind, ViewerAddress::Kind::Pdf) << folder;
        EXPECT_EQ(a.localPath, dir + QStringLiteral("fa.pdf")) << folder;
    }
}

}   // namespace
