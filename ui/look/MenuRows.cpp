#include "MenuRows.h"

#include "core/settings/Settings.h"

namespace velk
{
juce::PopupMenu::Item menuItem (const juce::String& text, const juce::String& rightText,
                                std::function<void()> action, bool enabled, bool ticked)
{
    juce::PopupMenu::Item item (text);
    item.shortcutKeyDescription = rightText;
    item.action = std::move (action);
    item.isEnabled = enabled;
    item.isTicked = ticked;
    return item;
}

juce::PopupMenu::Item subMenuItem (const juce::String& text, const juce::PopupMenu& subMenu, const juce::String& rightText)
{
    juce::PopupMenu::Item item (text);
    item.subMenu = std::make_unique<juce::PopupMenu> (subMenu);
    item.shortcutKeyDescription = rightText;
    return item;
}

juce::PopupMenu::Item withTip (juce::PopupMenu::Item item, const juce::String& helpLine)
{
    item.customComponent = new TipRow (item, helpLine);
    return item;
}

void lineUpRows (juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu != nullptr)
            lineUpRows (*item.subMenu);

        if (! item.isSeparator && ! item.isSectionHeader && item.customComponent == nullptr)
            item.customComponent = new TipRow (item, {});
    }
}

//==============================================================================
/** The small window a help line shows in: the look-and-feel's tooltip drawing at the
    scale of the menu it belongs to, on top of everything, taking no input. */
class TipRow::HelpLineWindow final : public juce::Component
{
public:
    HelpLineWindow (const juce::String& text, float rowScale) : tip (text), scale (rowScale)
    {
        setName ("help line");
        setOpaque (true);
        setAlwaysOnTop (true);
        setInterceptsMouseClicks (false, false);
        setAccessible (false);
    }

    /** Places the window beside the pointer (a screen position) as a tooltip would be
        placed, inside the display under the pointer, and shows it. */
    void showAt (juce::Point<float> screenPosition, juce::LookAndFeel& look)
    {
        setLookAndFeel (&look);

        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = displays.getDisplayForPoint (screenPosition.roundToInt());
        const auto area = display != nullptr ? display->userArea : displays.getTotalBounds (true);

        // The window's own units are screen units divided by the menu's scale.
        const auto local = [this] (juce::Rectangle<int> r) { return r.toFloat().transformedBy (juce::AffineTransform::scale (1.0f / scale)).getSmallestIntegerContainer(); };
        setBounds (look.getTooltipBounds (tip, (screenPosition / scale).roundToInt(), local (area)));

        addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses
                      | juce::ComponentPeer::windowIgnoresMouseClicks | juce::ComponentPeer::windowHasDropShadow);
        setVisible (true);
        toFront (false);
    }

    float getDesktopScaleFactor() const override { return scale * juce::Desktop::getInstance().getGlobalScaleFactor(); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
        getLookAndFeel().drawTooltip (g, tip, getWidth(), getHeight());
    }

    const juce::String tip;

private:
    const float scale;
};

namespace
{
/** The row whose help line is pending or showing: one at a time in the process. */
TipRow* restingRow = nullptr;

/** Help lines are tooltips: they show only while tooltips are switched on. */
bool helpLinesWanted()
{
    auto* settings = velk::settings::file();
    return settings == nullptr || velk::settings::boolValue (*settings, velk::settings::keys::tooltips, velk::settings::defaults::tooltips);
}
} // namespace

TipRow::TipRow (const juce::PopupMenu::Item& itemToShow, const juce::String& helpLine)
    : juce::PopupMenu::CustomComponent (true), item (itemToShow)
{
    item.customComponent = nullptr;
    setTooltip (helpLine);
}

TipRow::~TipRow()
{
    hideHelpLine();
}

void TipRow::paint (juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuItemWithOptions (g, getLocalBounds(), isItemHighlighted() && item.isEnabled,
                                                   item, juce::PopupMenu::Options());
}

void TipRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    // Measured as JUCE measures the plain row it stands for, right-hand text included,
    // so that the row never comes out narrower than its texts.
    const auto text = item.shortcutKeyDescription.isNotEmpty() ? item.text + "   " + item.shortcutKeyDescription : item.text;
    getLookAndFeel().getIdealPopupMenuItemSizeWithOptions (text, false, -1, idealWidth, idealHeight,
                                                           juce::PopupMenu::Options());
}

//==============================================================================
void TipRow::mouseEnter (const juce::MouseEvent& e)
{
    restartRest (e.getScreenPosition().toFloat());
}

void TipRow::mouseMove (const juce::MouseEvent& e)
{
    // Small movements of a resting hand keep the wait going; a real move starts it again.
    if (helpLineWindow == nullptr && e.getScreenPosition().toFloat().getDistanceFrom (restPosition) > 4.0f)
        restartRest (e.getScreenPosition().toFloat());
}

void TipRow::mouseExit (const juce::MouseEvent&)
{
    hideHelpLine();
}

void TipRow::mouseDown (const juce::MouseEvent&)
{
    hideHelpLine();
}

void TipRow::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    hideHelpLine();
}

void TipRow::visibilityChanged()
{
    if (! isVisible())
        hideHelpLine();
}

void TipRow::parentHierarchyChanged()
{
    if (! isShowing())
        hideHelpLine();
}

juce::Component* TipRow::getHelpLineWindow() const noexcept
{
    return helpLineWindow.get();
}

void TipRow::restartRest (juce::Point<float> screenPosition)
{
    if (restingRow != nullptr && restingRow != this)
        restingRow->hideHelpLine();

    hideHelpLine();

    if (getTooltip().isEmpty())
        return;

    restingRow = this;
    restPosition = screenPosition;
    startTimer (helpLineDelayMs);
}

void TipRow::timerCallback()
{
    if (helpLineWindow != nullptr)
    {
        // While a sub-menu of this row's menu is open this row gets no mouse events:
        // look where the pointer is instead.
        if (! isShowing()
            || (isCurrentlyBlockedByAnotherModalComponent()
                && ! getScreenBounds().contains (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt())))
            hideHelpLine();

        return;
    }

    stopTimer();

    if (! isShowing() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || ! helpLinesWanted())
        return;

    helpLineWindow = std::make_unique<HelpLineWindow> (getTooltip(), juce::Component::getApproximateScaleFactorForComponent (this));
    helpLineWindow->showAt (restPosition, getLookAndFeel());
    startTimer (100);
}

void TipRow::hideHelpLine()
{
    stopTimer();
    helpLineWindow.reset();

    if (restingRow == this)
        restingRow = nullptr;
}
} // namespace velk
