#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look-and-feels that give JUCE's widgets the interface's palette.
    Message thread only. */
namespace velk
{
/** JUCE's V4 look with the palette's colour scheme, gold sliders and toggles and
    parchment tooltips. Overrides nothing; all its work is in the constructor. */
class VelkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelkLookAndFeel();
};

/** Draws the popup menus: glass background, engraved upper-case rows, a gold bar on
    ticked rows, 21-pixel rows and a 10-pixel border. The editor owns one and makes it
    the default look-and-feel while it lives. */
class MenuLook : public VelkLookAndFeel
{
public:
    MenuLook();

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName, const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;
};

/** JUCE's default V4 look with the tooltip colours only (parchment, soot, no outline). */
class TooltipLook : public juce::LookAndFeel_V4
{
public:
    TooltipLook();
};
} // namespace velk
