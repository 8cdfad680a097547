// Which window is in front by the programs' activation reports, in the orders the bus delivers.
#include "platform/atspi/FrontWindow.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Window = FrontWindow::Window;

// Two programs whose windows happen to have the same object path, as toolkits number them alike.
const Window kGtkA{":1.20", "/org/a11y/atspi/accessible/1"};
// Same bus name as kGtkA with another path: a second window of one program.
const Window kGtkB{":1.20", "/org/a11y/atspi/accessible/7"};
// Shares kGtkA's path under another bus name, so comparing paths alone would confuse the two.
const Window kQt{":1.31", "/org/a11y/atspi/accessible/1"};

struct Step {
    enum Kind { Activate, Deactivate, Leave } kind;
    Window window;   // for Leave, its application left
};

// A deactivation counts only if it names the window now in front, by bus name and path together;
// an application leaving is matched by bus name alone. With kGtkA and then kQt activated, the late
// deactivation of kGtkA matches neither part rule in full, so kQt stays. Once the front is cleared
// it stays unknown until the next activation, as no earlier window is brought back.
TEST(FrontWindow, FollowsTheReportsInTheOrderTheyArrive)
{
    struct Case {
        const char *what;
        std::vector<Step> steps;
        // Empty both before the first report and after the front window has gone; the two are not
        // told apart.
        std::optional<Window> front;
    };
    const std::vector<Case> cases = {
        {"nothing reported yet: unknown", {}, std::nullopt},
        {"activated", {{Step::Activate, kGtkA}}, kGtkA},
        {"the last activation counts", {{Step::Activate, kGtkA}, {Step::Activate, kQt}}, kQt},
        {"in order: deactivate then activate",
         {{Step::Activate, kGtkA}, {Step::Deactivate, kGtkA}, {Step::Activate, kQt}},
         kQt},
        {"the left window's deactivation arriving after the new one's activation",
         {{Step::Activate, kGtkA}, {Step::Activate, kQt}, {Step::Deactivate, kGtkA}},
         kQt},
        {"deactivated with nothing activated since: a program off the bus is in front",
         {{Step::Activate, kGtkA}, {Step::Deactivate, kGtkA}},
         std::nullopt},
        {"another window of the same program deactivated: kept",
         {{Step::Activate, kGtkB}, {Step::Activate, kGtkA}, {Step::Deactivate, kGtkB}},
         kGtkA},
        {"same path in another program deactivated: kept",
         {{Step::Activate, kQt}, {Step::Deactivate, kGtkA}},
         kQt},
        {"same path in another program, the other way round",
         {{Step::Activate, kGtkA}, {Step::Deactivate, kQt}},
         kGtkA},
        {"activated again after a key grab took the focus for a moment",
         {{Step::Activate, kGtkA}, {Step::Deactivate, kGtkA}, {Step::Activate, kGtkA}},
         kGtkA},
        {"a late deactivation of the window before cannot bring an older one back",
         {{Step::Activate, kGtkA}, {Step::Activate, kQt}, {Step::Deactivate, kQt}, {Step::Deactivate, kGtkA}},
         std::nullopt},
        {"the program in front left the bus without a deactivation",
         {{Step::Activate, kGtkA}, {Step::Leave, kGtkA}},
         std::nullopt},
        {"another program left the bus: kept", {{Step::Activate, kGtkA}, {Step::Leave, kQt}}, kGtkA},
        {"a program that left before the activation of another: kept",
         {{Step::Activate, kQt}, {Step::Activate, kGtkA}, {Step::Leave, kQt}},
         kGtkA},
    };
    for (const Case &c : cases) {
        // A new object for each case, so that no report carries over.
        FrontWindow front;
        for (const Step &s : c.steps) {
            switch (s.kind) {
            case Step::Activate: front.activated(s.window); break;
            case Step::Deactivate: front.deactivated(s.window); break;
            case Step::Leave: front.applicationLeft(s.window.application); break;
            }
        }
        // Checked apart from the values, so that a missing window fails here and the block below
        // reads the two optionals only when both are set.
        EXPECT_EQ(front.front().has_value(), c.front.has_value()) << c.what;
        if (front.front() && c.front) {
            // Field by field, so a failure tells whether the program or the path is wrong.
            EXPECT_EQ(front.front()->application, c.front->application) << c.what;
            EXPECT_EQ(front.front()->path, c.front->path) << c.what;
        }
    }
}

}   // namespace
