// The radio group control: index rules, item changes and when its click handler runs.
#include "DialogHarness.h"
#include "Display.h"

#include "ui/RadioGroup.h"

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// Drives a RadioGroup of three items through its setters, through item replacement and through
// mouse and key events, then compares the index it reports, the button it shows as checked and the
// handler calls. The fixture's handler appends the index it reads at the moment it runs, so clicks
// tells both that it ran and what it saw. Tests that first prepare a start state clear that list,
// so that only the step under test counts.
class RadioGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        group = std::make_unique<RadioGroup>(" Skupina ");
        group->setGeometry(0, 0, 191, 90);
        group->setItems({"a", "b", "c"});
        // Attached after setItems, so filling the group is not recorded.
        group->onClick = [this] { clicks.push_back(group->itemIndex()); };
    }

    // The index the buttons show, -1 when none is checked; fails when more than one is.
    int shownIndex() const
    {
        int shown = -1;
        for (int i = 0; i < group->items().size(); ++i) {
            if (group->button(i)->isChecked()) {
                // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not
                // compile in a function returning int.
                EXPECT_EQ(shown, -1) << "two buttons checked";
                shown = i;
            }
        }
        return shown;
    }

    std::unique_ptr<RadioGroup> group;
    std::vector<int> clicks;
};

}   // namespace

TEST_F(RadioGroupTest, SetItemIndexRunsTheHandlerOnlyOnAChange)
{
    struct Step {
        int set;
        int index;
        bool click;
    };
    // Each step starts from the index the one before left: 3 is past the last item, so 2 becomes
    // -1 and the handler runs; -1 and -5 then leave -1 as it is and run nothing.
    const std::vector<Step> steps{
        {1, 1, true},    {1, 1, false},   {2, 2, true}, {3, -1, true},   // past the end: none
        {-1, -1, false}, {-5, -1, false}, {0, 0, true}, {-1, -1, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const size_t before = clicks.size();
        group->setItemIndex(steps[i].set);
        EXPECT_EQ(group->itemIndex(), steps[i].index);
        EXPECT_EQ(shownIndex(), steps[i].index);
        EXPECT_EQ(clicks.size(), before + (steps[i].click ? 1 : 0));
        if (steps[i].click) {
            EXPECT_EQ(clicks.back(), steps[i].index) << "the handler sees the new index";
        }
    }
}

TEST_F(RadioGroupTest, NewItemsKeepTheIndexOrTakeTheLastOne)
{
    struct Case {
        int index;
        QStringList items;
        int after;
    };
    // The index survives while it still fits, otherwise the last item is taken: 2 with two items
    // becomes 1, with none it becomes -1.
    const std::vector<Case> cases{
        {1, {"x", "y", "z", "w"}, 1}, {2, {"x", "y"}, 1}, {2, {}, -1}, {-1, {"x"}, -1},
        {0, {"x", "y", "z"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items.join(',').toStdString());
        group->setItems({"a", "b", "c"});
        group->setItemIndex(c.index);
        clicks.clear();
        group->setItems(c.items);
        EXPECT_EQ(group->items(), c.items);
        EXPECT_EQ(group->itemIndex(), c.after);
        EXPECT_EQ(shownIndex(), c.after);
        EXPECT_TRUE(clicks.empty());
        for (int i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(group->button(i)->text(), c.items[i]);
        // One past the end gives no button; for the empty list that is button(0).
        EXPECT_EQ(group->button(int(c.items.size())), nullptr);
    }
    // One caption changed in place; outside the items nothing happens.
    group->setItems({"a", "b", "c"});
    group->setItemText(2, "c2");
    group->setItemText(3, "d");
    group->setItemText(-1, "e");
    EXPECT_EQ(group->items(), QStringList({"a", "b", "c2"}));
    EXPECT_EQ(group->button(2)->text(), "c2");
}

TEST_F(RadioGroupTest, UserSelectionByMouseAndArrowKeys)
{
    group->setItemIndex(0);
    clicks.clear();
    group->show();
    group->activateWindow();
    // Key focus needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(group.get()));

    auto click = [this](int i) {
        QRadioButton *b = group->button(i);
        QStyleOptionButton opt;
        opt.initFrom(b);
        // Aims at the round indicator, whose place depends on the style.
        QTest::mouseClick(b, Qt::LeftButton, {},
                          b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, b).center());
    };
    click(0);   // already selected
    EXPECT_TRUE(clicks.empty());
    click(2);
    EXPECT_EQ(clicks, std::vector<int>{2});
    EXPECT_EQ(shownIndex(), 2);

    // The arrow keys move the selection within the group.
    group->button(2)->setFocus();
    QTest::keyClick(group->button(2), Qt::Key_Up);
    EXPECT_EQ(group->itemIndex(), 1);
    EXPECT_EQ(clicks, (std::vector<int>{2, 1}));
    EXPECT_EQ(shownIndex(), 1);
}
