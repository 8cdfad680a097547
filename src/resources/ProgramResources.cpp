#include "resources/ProgramResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(mirvaklon);
}

void ensureProgramResources()
{
    static const bool registered = (registerResources(), true);
    (void)registered;
}
