#include "platform/atspi/FocusSearch.h"

namespace {
// Deep enough for any form; a cycle in a broken tree must end somewhere.
constexpr int kMaxDepth = 64;
}   // namespace

bool FocusSearch::stopped() const
{
    return budget_.expired() || budget_.lastCallTimedOut();
}

GRef<AtspiAccessible> FocusSearch::child(AtspiAccessible *parent, int index)
{
    if (!budget_.arm(parent))
        return nullptr;
    GErrorSlot error;
    GRef<AtspiAccessible> result(atspi_accessible_get_child_at_index(parent, index, error.out()));
    if (error.set() || budget_.lastCallTimedOut())
        result.reset();
    return result;
}

int FocusSearch::childCount(AtspiAccessible *parent)
{
    if (!budget_.arm(parent))
        return 0;
    GErrorSlot error;
    const gint count = atspi_accessible_get_child_count(parent, error.out());
    return error.set() || budget_.lastCallTimedOut() ? 0 : count;
}

GRef<AtspiStateSet> FocusSearch::states(AtspiAccessible *object)
{
    if (!budget_.arm(object))
        return nullptr;
    GRef<AtspiStateSet> result(atspi_accessible_get_state_set(object));
    if (budget_.lastCallTimedOut())
        result.reset();
    return result;
}

bool FocusSearch::hasState(AtspiAccessible *object, AtspiStateType state)
{
    const GRef<AtspiStateSet> set = states(object);
    return set && atspi_state_set_contains(set.get(), state);
}

GRef<AtspiAccessible> FocusSearch::focusedObject(unsigned pid, bool &applicationFound)
{
    applicationFound = false;
    GRef<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return nullptr;
    const int apps = childCount(desktop.get());
    for (int i = 0; i < apps && !stopped(); ++i) {
        GRef<AtspiAccessible> app = child(desktop.get(), i);
        // Only the bus daemon is asked for the process, so our own program is never asked anything.
        if (!app || pids_.of(app.get()) != pid)
            continue;
        applicationFound = true;
        if (GRef<AtspiAccessible> found = inApplication(app.get()))
            return found;
    }
    return nullptr;
}

GRef<AtspiAccessible> FocusSearch::inApplication(AtspiAccessible *app)
{
    const int windows = childCount(app);
    GRef<AtspiAccessible> active;
    for (int i = 0; i < windows && !active && !stopped(); ++i) {
        GRef<AtspiAccessible> window = child(app, i);
        if (window && hasState(window.get(), ATSPI_STATE_ACTIVE))
            active = std::move(window);
    }
    if (active)
        return inWindow(active.get());
    for (int i = 0; i < windows && !stopped(); ++i) {
        GRef<AtspiAccessible> window = child(app, i);
        if (window && hasState(window.get(), ATSPI_STATE_SHOWING))
            if (GRef<AtspiAccessible> found = inWindow(window.get()))
                return found;
    }
    return nullptr;
}

GRef<AtspiAccessible> FocusSearch::inWindow(AtspiAccessible *window)
{
    if (!budget_.arm(window))
        return nullptr;
    GRef<AtspiCollection> collection(atspi_accessible_get_collection_iface(window));
    if (stopped())
        return nullptr;
    if (!collection)
        return walk(window, 0);

    GRef<AtspiStateSet> focused(atspi_state_set_new(nullptr));
    atspi_state_set_add(focused.get(), ATSPI_STATE_FOCUSED);
    GRef<AtspiMatchRule> rule(atspi_match_rule_new(
        focused.get(), ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE, nullptr,
        ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, FALSE));
    if (!budget_.arm(window))
        return nullptr;
    GErrorSlot error;
    GArray *matches = atspi_collection_get_matches(
        collection.get(), rule.get(), ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, error.out());
    const bool timedOut = budget_.lastCallTimedOut();
    GRef<AtspiAccessible> found;
    if (matches) {
        if (matches->len > 0 && !timedOut)
            found.reset(ATSPI_ACCESSIBLE(g_object_ref(g_array_index(matches, AtspiAccessible *, 0))));
        for (guint i = 0; i < matches->len; ++i)
            g_object_unref(g_array_index(matches, AtspiAccessible *, i));
        g_array_free(matches, TRUE);
    }
    if (error.set() && !found && !stopped())
        return walk(window, 0);   // a collection that is announced but does not work
    return found;
}

GRef<AtspiAccessible> FocusSearch::walk(AtspiAccessible *node, int depth)
{
    const GRef<AtspiStateSet> set = states(node);
    if (!set)
        return nullptr;
    if (atspi_state_set_contains(set.get(), ATSPI_STATE_FOCUSED))
        return GRef<AtspiAccessible>(ATSPI_ACCESSIBLE(g_object_ref(node)));
    if (depth >= kMaxDepth)
        return nullptr;
    // Hidden parts hold no focus; lists and tables that manage their descendants may be huge.
    if (depth > 0 && (!atspi_state_set_contains(set.get(), ATSPI_STATE_SHOWING) ||
                      atspi_state_set_contains(set.get(), ATSPI_STATE_MANAGES_DESCENDANTS)))
        return nullptr;
    const int children = childCount(node);
    for (int i = 0; i < children && !stopped(); ++i)
        if (GRef<AtspiAccessible> c = child(node, i))
            if (GRef<AtspiAccessible> found = walk(c.get(), depth + 1))
                return found;
    return nullptr;
}
