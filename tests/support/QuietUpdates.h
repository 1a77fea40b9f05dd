#pragma once

#include "core/settings/Settings.h"

namespace kalvex::test
{
/** Marks the daily update check as just done, so an editor opened by a test (in
    process or in the hosted plug-in, which reads the same settings file) starts no
    request to the real update address. */
inline void holdBackUpdateCheck()
{
    velk::settings::file()->setValue (velk::settings::keys::lastUpdateCheck,
                                      juce::String (juce::Time::currentTimeMillis()));
}
} // namespace kalvex::test
