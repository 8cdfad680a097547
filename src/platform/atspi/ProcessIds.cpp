/*
 * Looks up an object's process id by its program's bus name, asking over the bus only on a miss.
 */
#include "platform/atspi/ProcessIds.h"

#include "platform/atspi/GObjectRef.h"

unsigned ProcessIds::of(AtspiAccessible *object)
{
    if (!object)
        return 0;
    AtspiApplication *app = ATSPI_OBJECT(object)->app;
    if (!app || !app->bus_name)
        return 0;
    const std::string name = app->bus_name;
    if (const auto it = byBusName_.find(name); it != byBusName_.end())
        return it->second;

    GErrorSlot error;
    const guint pid = atspi_accessible_get_process_id(object, error.out());
    // Failures return before the insert, so an unknown id is asked for again next time.
    if (error.set() || pid == 0 || pid == static_cast<guint>(-1))
        return 0;
    if (byBusName_.size() > 4096)   // programs come and go; keep the memory small
        byBusName_.clear();
    byBusName_.emplace(name, pid);
    return pid;
}
