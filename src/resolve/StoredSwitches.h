#pragma once

#include "resolve/Resolver.h"

class FormStorage;

// The switches and the display mode as the settings dialog stored them (section TForm4), read
// from the file at every call: one read per value, nothing kept.
ResolverSettings readStoredSwitches(FormStorage &storage);
