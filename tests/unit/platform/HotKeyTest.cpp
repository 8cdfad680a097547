// The hot key's rules for setting, activating and deactivating, against a backend that records
// what it is asked.
#include "platform/HotKey.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Stands in for the system: it notes each request in the order it comes and refuses the codes the
// test has put in the set.
class RecordingBackend : public HotKeyBackend {
public:
    RecordingBackend(std::vector<std::string> &log, std::set<std::uint16_t> &refused) :
        log_(log), refused_(refused)
    {}
    bool grab(std::uint16_t code) override
    {
        // Noted before the answer, so refused requests appear in the log as well.
        log_.push_back("grab " + std::to_string(code));
        return !refused_.count(code);
    }
    void ungrab() override { log_.push_back("ungrab"); }

private:
    // References to the fixture's members: the test can change the refusals after the backend has
    // been handed over, and read the log after the backend is gone.
    std::vector<std::string> &log_;
    std::set<std::uint16_t> &refused_;
};

struct Fixture {
    std::vector<std::string> log;
    std::set<std::uint16_t> refused;
    // Not owned; valid only as long as hotKey lives, since that owns the backend.
    RecordingBackend *backend = nullptr;
    // Declared after log and refused, so it is destroyed before them. Its destructor may still
    // call ungrab(), which writes to the log.
    std::unique_ptr<HotKey> hotKey;
    int fired = 0;

    Fixture()
    {
        auto b = std::make_unique<RecordingBackend>(log, refused);
        // Taken before the move below, which leaves b empty.
        backend = b.get();
        hotKey = std::make_unique<HotKey>(std::move(b));
        hotKey->onHotKey = [this] { ++fired; };
    }
    // "a" activate, "d" deactivate, a number: set that code
    void apply(const std::vector<std::string> &steps)
    {
        for (const std::string &s : steps) {
            if (s == "a")
                hotKey->activate();
            else if (s == "d")
                hotKey->deactivate();
            else
                hotKey->setCode(static_cast<std::uint16_t>(std::stoi(s)));
        }
    }
};

TEST(HotKey, StartsInactiveWithCtrlAltO)
{
    Fixture f;
    // 49231 is Ctrl+Alt+O, 0xC000 + 79. The empty log shows that construction asks the system for
    // nothing.
    EXPECT_EQ(f.hotKey->code(), 49231);
    EXPECT_FALSE(f.hotKey->active());
    EXPECT_FALSE(f.hotKey->granted());
    EXPECT_TRUE(f.log.empty());
}

// Each case runs its steps on a new hot key and compares the complete log, so a superfluous grab
// or release fails as much as a missing one. Changing the code while active must release first and
// then grab: "ungrab" comes before "grab 49227".
TEST(HotKey, SetActivateDeactivate)
{
    const struct {
        const char *what;
        std::vector<std::string> steps;
        std::vector<std::string> log;
        bool active;
        std::uint16_t code;
    } cases[] = {
        {"activate grabs", {"a"}, {"grab 49231"}, true, 49231},
        {"activate twice grabs once", {"a", "a"}, {"grab 49231"}, true, 49231},
        {"deactivate while inactive does nothing", {"d"}, {}, false, 49231},
        {"deactivate twice releases once", {"a", "d", "d"}, {"grab 49231", "ungrab"}, false, 49231},
        {"inactive: a new code is only stored", {"49227"}, {}, false, 49227},
        {"the stored code is grabbed later", {"49227", "a"}, {"grab 49227"}, true, 49227},
        {"active: the same code changes nothing", {"a", "49231"}, {"grab 49231"}, true, 49231},
        {"active: a new code is put in force at once",
         {"a", "49227"},
         {"grab 49231", "ungrab", "grab 49227"},
         true,
         49227},
        {"setting a code does not activate", {"a", "d", "49227"}, {"grab 49231", "ungrab"}, false, 49227},
        {"each activation grabs again", {"a", "d", "a"}, {"grab 49231", "ungrab", "grab 49231"}, true, 49231},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.apply(c.steps);
        EXPECT_EQ(f.log, c.log);
        EXPECT_EQ(f.hotKey->active(), c.active);
        // Nothing is refused in these cases, so granted follows active.
        EXPECT_EQ(f.hotKey->granted(), c.active);
        EXPECT_EQ(f.hotKey->code(), c.code);
    }
}

// active() tells what was asked for, granted() whether the system agreed. A refusal leaves the
// first true and the second false, without an exception.
TEST(HotKey, RefusedCombinationStaysActiveWithoutEffectAndIsAskedForAgain)
{
    Fixture f;
    f.refused = {49231};
    EXPECT_NO_THROW(f.hotKey->activate());
    EXPECT_TRUE(f.hotKey->active());
    EXPECT_FALSE(f.hotKey->granted());

    f.refused.clear();   // the other program let it go
    // Lifting the refusal does not by itself cause a new request; deactivating and activating
    // again does.
    f.apply({"d", "a"});
    EXPECT_TRUE(f.hotKey->granted());

    f.refused = {49227};   // a refused new code while active
    f.apply({"49227"});
    EXPECT_TRUE(f.hotKey->active());
    EXPECT_FALSE(f.hotKey->granted());
    EXPECT_EQ(f.log.back(), "grab 49227");
}

TEST(HotKey, PressesCountOnlyWhileActiveAndTheEndReleases)
{
    Fixture f;
    // Calls the backend's callback directly, so the hot key itself has to drop presses while it is
    // inactive.
    f.backend->onPressed();
    EXPECT_EQ(f.fired, 0);
    f.hotKey->activate();
    f.backend->onPressed();
    EXPECT_EQ(f.fired, 1);
    f.hotKey->deactivate();
    f.backend->onPressed();
    EXPECT_EQ(f.fired, 1);

    f.hotKey->activate();
    // Emptied so that what remains comes from the destruction alone.
    f.log.clear();
    // Destroys the backend too, so f.backend must not be used from here on.
    f.hotKey.reset();
    EXPECT_EQ(f.log, std::vector<std::string>{"ungrab"});
}

}   // namespace

// A system that answers later (the desktop portal) may refuse a grab it first took: the hot key
// then reads as not granted; a refusal heard after deactivation changes nothing.
TEST(HotKey, ALaterRefusalCountsOnlyWhileActive)
{
    Fixture f;
    f.apply({"a"});
    ASSERT_TRUE(f.hotKey->granted());
    f.backend->onGrantChanged(false);
    EXPECT_FALSE(f.hotKey->granted());
    EXPECT_TRUE(f.hotKey->active());

    f.apply({"d", "a"});   // asked anew at the next activation
    EXPECT_TRUE(f.hotKey->granted());
    f.apply({"d"});
    // A grant heard while inactive must not count either, or an inactive hot key would read as
    // granted.
    f.backend->onGrantChanged(true);
    EXPECT_FALSE(f.hotKey->granted());
}
