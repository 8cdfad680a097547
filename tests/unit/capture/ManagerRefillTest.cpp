// The clipboard manager's refill after the start's emptying, over a table of what the clipboard
// offered before, what a change offers and when.
#include "capture/ManagerRefill.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = ManagerRefill::Clock;
using Text = std::optional<std::u16string>;

struct Change {
    std::chrono::milliseconds after;   // since the emptying
    Text offered;
    bool refill;
};

struct Case {
    const char *name;
    Text before;
    std::vector<Change> changes;
};

TEST(ManagerRefill, TellsTheManagersRefillFromTheUsersCopies)
{
    const std::vector<Case> cases = {
        {"the same text at once", u"2024000123", {{0ms, u"2024000123", true}}},
        {"the same text inside the window", u"2024000123", {{1900ms, u"2024000123", true}}},
        {"the same text at the window's end", u"2024000123", {{2000ms, u"2024000123", true}}},
        {"the same text after the window", u"2024000123", {{2001ms, u"2024000123", false}}},
        {"another text inside the window", u"2024000123", {{100ms, u"2024000124", false}}},
        {"the same digits with blanks around", u"2024000123", {{100ms, u" 2024000123\n", false}}},
        {"a change with no text", u"2024000123", {{100ms, std::nullopt, false}}},
        // The manager refills at once; the user copies the same number again later.
        {"refilled, then copied again later",
         u"2024000123",
         {{50ms, u"2024000123", true}, {1500ms, u"2024000123", true}, {3000ms, u"2024000123", false}}},
        {"refilled, then another copy, then the old text later",
         u"2024000123",
         {{50ms, u"2024000123", true}, {800ms, u"87654321", false}, {2500ms, u"2024000123", false}}},
        // An empty text is a text: the manager may put back even that.
        {"an empty text before, put back", u"", {{100ms, u"", true}, {100ms, u"87654321", false}}},
        // Nothing on the clipboard before (no owner, or a picture): whatever comes is the user's.
        {"nothing before, a text", std::nullopt, {{100ms, u"87654321", false}, {100ms, u"", false}}},
        {"nothing before, nothing offered", std::nullopt, {{100ms, std::nullopt, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point start = Clock::now();
        Clock::time_point now = start;
        ManagerRefill refill([&now] { return now; });
        refill.emptied(c.before);
        for (const Change &change : c.changes) {
            now = start + change.after;
            EXPECT_EQ(refill.isRefill(change.offered), change.refill) << change.after.count() << " ms";
        }
    }
}

// Before any emptying (the start in hot-key mode, or one whose emptying failed) nothing is a refill.
TEST(ManagerRefill, NoEmptyingNoRefill)
{
    const ManagerRefill refill;
    EXPECT_FALSE(refill.isRefill(u""));
    EXPECT_FALSE(refill.isRefill(u"2024000123"));
    EXPECT_FALSE(refill.isRefill(std::nullopt));
}

}   // namespace
