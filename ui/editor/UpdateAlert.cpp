#include "ui/editor/UpdateAlert.h"

#include "online/EditorLink.h"
#include "ui/look/Dialogs.h"
#include "ui/editor/Launcher.h"

namespace velk
{
juce::AlertWindow* showUpdateAlert (juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                                    const online::UpdateInfo& info)
{
    auto* window = makeAlert (parent, lookAndFeel, online::updateNoticeTitle(), online::updateNoticeText (info));

    const bool canDownload = info.hasDownloadLink();
    if (canDownload)
        window->addButton ("DOWNLOAD", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("LATER", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The answer comes after the dialog has closed: it keeps its own copy of the link
    // as it was when the notice went up.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([link = info.download, canDownload] (int result) {
                                 if (result == 1 && canDownload)
                                     launch (link);
                             }),
                             true);
    return window;
}
} // namespace velk
