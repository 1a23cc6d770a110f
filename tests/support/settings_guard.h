// The tool's global settings as a test found them, put back when the guard goes, so that a test
// that changes them leaves the next one the same start.
#pragma once

#include "settings/settings_store.h"

class SettingsGuard {
public:
    SettingsGuard() : saved_(Settings) {}
    ~SettingsGuard() { Settings = saved_; }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

private:
    SettingsRecord saved_;
};
