/*
 * Checks the rule that picks the folder for the program's data from plain inputs, without touching
 * the disk or the environment. A writable executable folder wins, then an absolute XDG data home,
 * then .local/share under the home folder; the last two get a subfolder named after the
 * executable.
 */
#include "core/DataFolder.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *what;
    bool writable;
    const char *xdgDataHome;
    const char *expected;
};

// GoogleTest finds this by the argument's type and shows the case's words in a failure instead of
// raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

class DataFolderRule : public testing::TestWithParam<Case> {};

}   // namespace

TEST_P(DataFolderRule, ChoosesTheFolderTheProgramWrites)
{
    const Case &c = GetParam();
    DataFolder::Inputs inputs;
    inputs.executableFolder = QStringLiteral("/usr/lib/mirvaklon/");
    inputs.executableBaseName = QStringLiteral("mirvaklon");
    inputs.executableFolderWritable = c.writable;
    // An empty string here stands for the variable being unset.
    inputs.xdgDataHome = QString::fromUtf8(c.xdgDataHome);
    inputs.home = QStringLiteral("/home/jana");
    EXPECT_EQ(DataFolder::choose(inputs).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderRule,
    testing::Values(
        Case{"writable folder: beside the executable", true, "/home/jana/data", "/usr/lib/mirvaklon/"},
        Case{"read-only folder: the XDG data home", false, "/home/jana/data", "/home/jana/data/mirvaklon/"},
        Case{"XDG data home with a trailing slash", false, "/srv/d/", "/srv/d/mirvaklon/"},
        Case{"XDG_DATA_HOME unset", false, "", "/home/jana/.local/share/mirvaklon/"},
        Case{"XDG_DATA_HOME relative counts as unset", false, "data", "/home/jana/.local/share/mirvaklon/"}));

// The writable flag and the XDG folder keep their defaults, which must lead to the home folder;
// the subfolder then shows that the name is taken from the input and not fixed.
TEST(DataFolderRule, FollowsTheExecutablesName)
{
    DataFolder::Inputs inputs;
    inputs.executableFolder = QStringLiteral("/opt/nahledy/");
    inputs.executableBaseName = QStringLiteral("nahledy-test");
    inputs.home = QStringLiteral("/home/petr");
    EXPECT_EQ(DataFolder::choose(inputs), QStringLiteral("/home/petr/.local/share/nahledy-test/"));
}
