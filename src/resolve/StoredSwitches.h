#pragma once

#include "resolve/Resolver.h"

class SettingsStore;

// The switches and the display mode as the settings dialog stored them (section SettingsDialog), read
// from the file at every call: one read per value, nothing kept.
ResolverSettings readStoredSwitches(SettingsStore &storage);
