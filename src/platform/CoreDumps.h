#pragma once

// The process holds database passwords and documents: a crash must not leave them in a core file.
// Sets the core file size limit to zero, for this process and the programs it starts. True when
// the limit is in place.
bool disableCoreDumps();
