#pragma once

#include <juce_core/juce_core.h>

/** The user manual and the maker's web pages. Message thread only. */
namespace vindral::ui
{
/** The maker's web address, "https://velkdsp.com/". */
juce::String makerWebsiteUrl();

/** The maker's online manual page: the web address followed by "kalvex" and "/manual". */
juce::String manualPageUrl();

/** Where the PDF manual ("KALVEX-User-Manual.pdf" in "Velk DSP/KALVEX") may lie, in
    the order they are tried: below the user's documents folder, then below the
    system's shared documentation folder (/usr/share/doc). */
juce::Array<juce::File> manualLocations();

/** Opens the first of manualLocations() that exists as a file with the desktop's
    PDF viewer, going on to the next when that fails to start; when none opens, opens
    the online manual page in the browser. Both go through velk::launch (xdg-open
    with an argument list, no shell). */
void openManual();
} // namespace vindral::ui
