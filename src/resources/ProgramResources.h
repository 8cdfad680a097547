#pragma once

// Registers the compiled-in resources (style, icons, pictures). They live in a static library,
// whose resource initialiser the linker would otherwise drop; every reader calls this first.
void ensureProgramResources();
