// The right-click menu of one control: its values, the band shape of a band gain,
// MIDI learn and the control's help line. Built afresh for every right click.

#include "KalvexEditor.h"

#include "core/KalvexProcessor.h"
#include "core/params/ParameterGesture.h"
#include "core/params/ParameterIds.h"
#include "ui/editor/MenuActions.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/MenuRows.h"

namespace
{
using kalvex::setAsGesture;
using kalvex::setPlainAsGesture;

/** The shape parameter of a band gain: set A's shape for a set A gain, set B's for a
    set B gain; empty for any other identifier. */
juce::String shapeOf (const juce::String& gainId)
{
    for (int set = 0; set < 2; ++set)
        for (size_t band = 0; band < (size_t) kalvex::ids::numBands; ++band)
            if (gainId == kalvex::ids::gains (set)[band])
                return kalvex::ids::shapes (set)[band];

    return {};
}

/** What each shape choice does, by index. */
juce::String shapeDescription (int index)
{
    static const char* const descriptions[] { "wider, leans into the neighbours", "the reference curve",
                                              "narrower, keeps to itself" };
    return juce::isPositiveAndBelow (index, 3) ? juce::String (descriptions[index]) : juce::String();
}

/** A row without a help line, drawn by a row component like the shape rows, so JUCE
    lays out every row of the menu with the same inset (it insets row components by
    the menu border but draws plain rows edge to edge). */
juce::PopupMenu::Item plainRow (juce::PopupMenu::Item item)
{
    return velk::withTip (std::move (item), {});
}
} // namespace

juce::PopupMenu KalvexEditor::buildControlMenu (const juce::String& parameterId)
{
    juce::PopupMenu menu;
    auto& tree = processor.getParameterTree();
    auto* parameter = tree.getParameter (parameterId);

    if (parameter == nullptr)
        return menu;

    menu.addSectionHeader (parameter->getName (40));

    // Values.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        const auto current = vindral::ui::menus::currentIndex (*choice);

        for (int i = 0; i < choice->choices.size(); ++i)
            menu.addItem (plainRow (velk::menuItem (choice->choices[i], {}, [choice, i] { setPlainAsGesture (*choice, (float) i); },
                                          true, i == current)));
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        const auto on = parameter->getValue() > 0.5f;
        menu.addItem (plainRow (velk::menuItem ("Off", {}, [parameter] { setAsGesture (*parameter, 0.0f); }, true, ! on)));
        menu.addItem (plainRow (velk::menuItem ("On", {}, [parameter] { setAsGesture (*parameter, 1.0f); }, true, on)));
    }
    else
    {
        const auto defaultValue = parameter->getDefaultValue();
        menu.addItem (plainRow (velk::menuItem ("Default (" + parameter->getText (defaultValue, 24) + ")", "Dbl-click",
                                      [parameter, defaultValue] { setAsGesture (*parameter, defaultValue); })));
        menu.addItem (plainRow (velk::menuItem ("Type a value" + juce::String::fromUTF8 ("\xe2\x80\xa6"), {},
                                      act (*this, [parameterId] (KalvexEditor& e) { e.panel.showValueEditor (parameterId); }))));
    }

    // The band's shape.
    if (const auto shapeId = shapeOf (parameterId); shapeId.isNotEmpty())
    {
        if (auto* shape = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (shapeId)))
        {
            const auto current = vindral::ui::menus::currentIndex (*shape);

            menu.addSeparator();
            menu.addSectionHeader ("SHAPE");

            for (int h = 0; h < shape->choices.size(); ++h)
                menu.addItem (velk::withTip (velk::menuItem (shape->choices[h], h == 1 ? "default" : "",
                                                             [shape, h] { setPlainAsGesture (*shape, (float) h); },
                                                             true, h == current),
                                             vindral::ui::joinHelp ("SHAPE", shapeDescription (h))));
        }
    }

    menu.addSeparator();

    // MIDI learn.
    auto& learn = processor.getPlatform().midiLearn();
    const auto cc = learn.ccFor (parameterId);

    if (learn.learningParameterId() == parameterId)
        menu.addItem (plainRow (velk::menuItem ("Cancel MIDI learn", {},
                                      act (*this, [] (KalvexEditor& e) { e.processor.getPlatform().midiLearn().cancelLearn(); }))));
    else
        menu.addItem (plainRow (velk::menuItem (cc < 0 ? juce::String ("MIDI learn") : "MIDI learn (now CC " + juce::String (cc) + ")", {},
                                      act (*this, [parameterId] (KalvexEditor& e)
                                      {
                                          e.processor.getPlatform().midiLearn().startLearn (parameterId);
                                      }))));

    if (cc >= 0)
        menu.addItem (plainRow (velk::menuItem ("Clear MIDI (CC " + juce::String (cc) + ")", {},
                                      act (*this, [parameterId] (KalvexEditor& e)
                                      {
                                          e.processor.getPlatform().midiLearn().forget (parameterId);
                                      }))));

    // The help line.
    if (const auto help = vindral::ui::helpText (parameterId); help.isNotEmpty())
    {
        menu.addSeparator();
        menu.addItem (plainRow (velk::menuItem (help, {}, nullptr, false)));
    }

    return menu;
}

void KalvexEditor::showControlMenu (const juce::String& parameterId)
{
    auto menu = buildControlMenu (parameterId);

    bool hasRow = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        hasRow = hasRow || ! it.getItem().isSeparator;

    if (! hasRow)
        return;

    menu.setLookAndFeel (&menuLook);
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&panel).withMousePosition(), nullptr);
}
