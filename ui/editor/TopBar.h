#pragma once

#include "ui/look/DrawingParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The 1000 x 40 strip across the top of the editor: logo and wordmark, the loaded
    preset's name with its source tag, an update badge and eleven tool keys (previous,
    next, load default, save, save as, undo, redo, slot A, slot B, copy to the other
    slot, main menu).

    It holds no plug-in state: the owner fills the callbacks after constructing it and
    pushes name, tag, badge, undo/redo availability and the active slot in through the
    setters. A click reaches at most one callback; an empty callback makes it do
    nothing. Message thread only. */
namespace velk
{
class TopBar : public juce::Component,
               public juce::TooltipClient
{
public:
    /** The title is drawn only while no wordmark drawable is set. */
    explicit TopBar (const juce::String& title);
    ~TopBar() override;

    std::function<void()> onPrev, onNext, onLoadDefault, onSave, onSaveAs, onUndo, onRedo,
                          onCopySlot, onMenu, onPresetName, onBadge;

    /** Slot key handler: 0 for A, 1 for B. */
    std::function<void (int)> onSlot;

    /** Stores the name and the tag ("FACTORY", "USER", "FILE"; empty draws none) and
        repaints the name field, only when one of them changed. */
    void setPresetNameAndTag (const juce::String& name, const juce::String& tag);

    /** The badge text; empty shows no badge. Repaints the name field when it changed. */
    void setBadge (const juce::String& text);

    void setUndoRedoEnabled (bool undoEnabled, bool redoEnabled);

    /** Toggles the key of the active slot (0 A, 1 B) and stores the copy key's label,
        which the key shows at once unless it is flashing "COPIED". */
    void setSlot (int slot, const juce::String& label);

    /** Replaces both logo drawables (either may be null) and repaints the bar. */
    void setLogos (std::unique_ptr<juce::Drawable> newMonogram, std::unique_ptr<juce::Drawable> newWordmark);

    /** Flashes "COPIED" on the copy key; 900 ms later the key shows its label again
        (a new flash starts the 900 ms again). Destroying the bar cancels the restore. */
    void showCopied();

    /** The preset-name field (141.9, 6.5, 276, 26). */
    static juce::Rectangle<float> nameBounds() noexcept { return { 141.9f, 6.5f, 276.0f, 26.0f }; }

    /** The badge inside the right end of the name field; empty without a badge. */
    juce::Rectangle<float> badgeBounds() const;

    const juce::String& getPresetName() const noexcept { return presetName; }
    const juce::String& getPresetTag() const noexcept { return presetTag; }
    const juce::String& getBadge() const noexcept { return badgeText; }
    int getActiveSlot() const noexcept { return activeSlot; }

    parts::ToolKey& getPrevKey() noexcept { return prevKey; }
    parts::ToolKey& getNextKey() noexcept { return nextKey; }
    parts::ToolKey& getDefaultKey() noexcept { return defaultKey; }
    parts::ToolKey& getSaveKey() noexcept { return saveKey; }
    parts::ToolKey& getSaveAsKey() noexcept { return saveAsKey; }
    parts::ToolKey& getUndoKey() noexcept { return undoKey; }
    parts::ToolKey& getRedoKey() noexcept { return redoKey; }
    parts::ToolKey& getSlotAKey() noexcept { return slotAKey; }
    parts::ToolKey& getSlotBKey() noexcept { return slotBKey; }
    parts::ToolKey& getCopyKey() noexcept { return copyKey; }
    /** The main menu is anchored to this key. */
    parts::ToolKey& getMenuKey() noexcept { return menuKey; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::String getTooltip() override;

private:
    void updateHover (juce::Point<float> position);
    void repaintNameField();
    void rebuildBackground (float scale);

    juce::String title;
    juce::String presetName { "Default" };
    juce::String presetTag { "FACTORY" };
    juce::String badgeText;
    juce::String copyLabel;
    int activeSlot = 0;
    bool nameHovered = false;
    std::unique_ptr<juce::Drawable> monogram, wordmark;
    juce::Image backgroundCache;
    float backgroundScale = 0.0f;

    parts::ToolKey prevKey { "prev", false };
    parts::ToolKey nextKey { "next", false };
    parts::ToolKey defaultKey { "default", false };
    parts::ToolKey saveKey { "SAVE", false };
    parts::ToolKey saveAsKey { "SAVE AS", false };
    parts::ToolKey undoKey { "undo", false };
    parts::ToolKey redoKey { "redo", false };
    parts::ToolKey slotAKey { "A", true };
    parts::ToolKey slotBKey { "B", true };
    parts::ToolKey copyKey { "A > B", false };
    parts::ToolKey menuKey { "menu", false };

    /** Ends the "COPIED" flash. Owned by the bar, so nothing of the flash outlives it. */
    struct FlashEnd final : juce::Timer
    {
        std::function<void()> onEnd;
        void timerCallback() override
        {
            stopTimer();
            onEnd();
        }
    };

    FlashEnd copiedFlashEnd;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
} // namespace velk
