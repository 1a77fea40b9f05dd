/*
 * Opens the PDF manual from disk, or its web page when no local copy opens. openManual() walks
 * manualLocations() in order and stops only when velk::launch reports success, so a viewer that
 * fails to start leads on to the next location and at last to manualPageUrl().
 */
#include "ui/editor/Manual.h"

#include "core/os/UserFolders.h"
#include "ui/editor/Launcher.h"

namespace vindral::ui
{
namespace
{
constexpr const char* manualFolder = "Velk DSP/KALVEX";

juce::String manualFileName()
{
    return juce::String ("KALVEX") + "-User-Manual.pdf";
}

/** The shared documentation folder of the system. */
juce::File systemDocumentation()
{
   #if JUCE_LINUX || JUCE_BSD
    return juce::File ("/usr/share/doc");
   #else
    return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
   #endif
}
} // namespace

juce::String makerWebsiteUrl()
{
    return "https://velkdsp.com/";
}

juce::String manualPageUrl()
{
    // makerWebsiteUrl() ends in a slash, so none is added before the page name.
    return makerWebsiteUrl() + "kalvex" + "/manual";
}

juce::Array<juce::File> manualLocations()
{
    return { velk::os::userDocumentsFolder().getChildFile (manualFolder).getChildFile (manualFileName()),
             systemDocumentation().getChildFile (manualFolder).getChildFile (manualFileName()) };
}

void openManual()
{
    for (const auto& file : manualLocations())
        if (! file.isDirectory() && file.existsAsFile() && velk::launch (file.getFullPathName()))
            return;

    velk::launch (manualPageUrl());
}
} // namespace vindral::ui
