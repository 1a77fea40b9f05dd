/*
 * Runs a card for editing a preset's name, category, tags and description over a blurred picture
 * of its parent. showPresetMetaPlate takes the picture, creates the card and ties it to the
 * parent; the card then deletes itself, after close() or when the parent goes. Mouse, keys and
 * text boxes lead to commit(), which collects the values, calls the save function and closes, or
 * to close() alone. tagRowLayout() serves both placement and hit tests, so a change to chips or
 * tagEntryActive has to be followed by resized().
 */
#include "ui/presets/PresetMetaPlate.h"

#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace velk
{
namespace
{
    // cardOrigin() centres the card with half of these sizes, 240 and 148, written out as numbers;
    // the two places have to change together.
    constexpr float cardWidth = 480.0f, cardHeight = 296.0f;

    // Areas in card units.
    const juce::Rectangle<float> nameField { 34.0f, 81.0f, 250.0f, 30.0f };
    const juce::Rectangle<float> categoryField { 298.0f, 81.0f, 148.0f, 30.0f };
    const juce::Rectangle<float> tagRow { 34.0f, 139.0f, 412.0f, 30.0f };
    const juce::Rectangle<float> descriptionField { 34.0f, 197.0f, 412.0f, 30.0f };
    // saveRight is also the right edge of the fields: 298 + 148 and 34 + 412 both give 446.
    constexpr float buttonsY = 248.0f, buttonHeight = 26.0f, saveRight = 446.0f;

    const juce::String addTagLabel { "+ ADD TAG" };

    /** JUCE's width of the text in the font, rounded up to a whole pixel. */
    float measured (const juce::String& text, const juce::Font& font)
    {
        return std::ceil (font.getStringWidthFloat (text));
    }

    /** A field's text box: the field shrunk by one pixel on every side. */
    juce::Rectangle<int> boxOf (juce::Rectangle<float> field)
    {
        // The 250 by 30 name field at (34, 81) gives a box of 248 by 28 at (35, 82), before the
        // card's origin is added.
        return field.reduced (1.0f).withWidth (juce::jmax (0.0f, field.getWidth() - 2.0f))
                    .withHeight (juce::jmax (0.0f, field.getHeight() - 2.0f)).toNearestInt();
    }

    // Has to run before setText: a JUCE text editor applies its font and text colour to text added
    // afterwards, not to text it already holds. Background and outlines are transparent so that
    // what the card paints beneath shows through.
    void styleBox (juce::TextEditor& box, const juce::Font& font, juce::Colour textColour)
    {
        box.setFont (font);
        box.setColour (juce::TextEditor::textColourId, textColour);
        box.setJustification (juce::Justification::centredLeft);
        box.setIndents (10, 0);
        box.setBorder (juce::BorderSize<int> (0));
        box.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        box.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        box.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        box.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
        box.setColour (juce::TextEditor::highlightColourId, theme::gold.withAlpha ((juce::uint8) 76));
        box.setColour (juce::TextEditor::highlightedTextColourId, textColour);
        box.setColour (juce::CaretComponent::caretColourId, theme::wheat);
    }

    bool withoutModifiers (const juce::KeyPress& key)
    {
        const auto m = key.getModifiers();
        return ! (m.isShiftDown() || m.isCtrlDown() || m.isCommandDown() || m.isAltDown());
    }
} // namespace

//==============================================================================
void PresetMetaPlate::Box::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);

    // The editor repaints only its own bounds; repainting the parent lets anything drawn around
    // the box follow the focus.
    if (auto* card = getParentComponent())
        card->repaint();
}

void PresetMetaPlate::Box::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);

    if (auto* card = getParentComponent())
        card->repaint();
}

//==============================================================================
juce::StringArray parseTagList (const juce::String& text)
{
    juce::StringArray tags;

    for (const auto& piece : juce::StringArray::fromTokens (text, ",", {}))
    {
        // The second trim removes a space left behind the '#'. "# Warm , #PAD,warm" gives "warm"
        // and "pad": lower-casing before the duplicate check makes Warm and warm the same tag.
        const auto tag = piece.trim().trimCharactersAtStart ("#").trim().toLowerCase();

        if (tag.isNotEmpty())
            tags.addIfNotAlreadyThere (tag);
    }

    return tags;
}

//==============================================================================
PresetMetaPlate::PresetMetaPlate (juce::Image backgroundImage, const juce::String& titleText, bool nameIsEditable,
                                  const Values& values, Options optionsToUse, std::function<void (const Values&)> saveFunction)
    : background (std::move (backgroundImage)),
      title (titleText),
      nameEditable (nameIsEditable),
      options (std::move (optionsToUse)),
      onSave (std::move (saveFunction))
{
    // The list is never empty from here on, so index 0 is valid and the upper limit in
    // selectCategory cannot fall to -1.
    if (options.categories.isEmpty())
        options.categories.add ("User");

    const auto nameColour = nameEditable ? theme::creamTint : theme::creamTint.withAlpha ((juce::uint8) 140);
    styleBox (nameBox, fonts::font (2, 15.0f, 0.02f), nameColour);
    nameBox.setText (values.name, false);
    nameBox.setReadOnly (! nameEditable);
    nameBox.setCaretVisible (nameEditable);

    styleBox (descriptionBox, fonts::font (4, 13.0f, 0.0f), theme::pearlTint);
    descriptionBox.setText (values.description, false);
    descriptionBox.setTextToShowWhenEmpty ("One line, optional", theme::fogTint.withAlpha ((juce::uint8) 153));

    styleBox (tagEntry, fonts::font (1, 11.0f, 0.12f), theme::pearlTint);
    tagEntry.setIndents (6, 0);
    tagEntry.setTextToShowWhenEmpty ("tag", theme::fogTint.withAlpha ((juce::uint8) 153));
    tagEntry.setInputRestrictions (32);

    // One listener serves all three boxes, so the callbacks compare the editor with tagEntry to
    // tell it from the others.
    for (auto* box : { &nameBox, &descriptionBox, &tagEntry })
        box->addListener (this);

    addAndMakeVisible (nameBox);
    addAndMakeVisible (descriptionBox);
    addChildComponent (tagEntry);

    // Joining and parsing again puts stored tags through the same rules as typed ones, duplicates
    // included.
    chips = parseTags (values.tags.joinIntoString (","));
    // indexOf gives -1 for a category that is not offered, which becomes the first entry.
    categoryIndex = juce::jmax (0, options.categories.indexOf (values.category));

    setWantsKeyboardFocus (true);
}

PresetMetaPlate::~PresetMetaPlate()
{
    // A parent that outlives the card would otherwise keep calling a deleted listener.
    // componentBeingDeleted clears parentWatch first, so this is skipped when the parent is going.
    if (auto* parent = parentWatch.get())
        parent->removeComponentListener (this);

    for (auto* box : { &nameBox, &descriptionBox, &tagEntry })
        box->removeListener (this);
}

//==============================================================================
PresetMetaPlate* showPresetMetaPlate (juce::Component& parent, const juce::String& title, bool nameEditable,
                                      const PresetMetaPlate::Values& values, PresetMetaPlate::Options options,
                                      std::function<void (const PresetMetaPlate::Values&)> onSave, float scale)
{
    // A half-size snapshot of everything the card covers, blurred.
    juce::Image blurred;

    if (! parent.getLocalBounds().isEmpty())
    {
        // Taken before the card is added, or the card would be in its own backdrop. The software
        // image gives the blur below direct access to the pixels.
        const auto snapshot = juce::SoftwareImageType().convert (
            parent.createComponentSnapshot (parent.getLocalBounds(), true, 0.5f)).convertedToFormat (juce::Image::ARGB);

        if (snapshot.isValid())
        {
            // A kernel of 13 reaches 6 pixels to each side of its centre. The snapshot is half
            // size, so that is 12 pixels of the parent.
            juce::ImageConvolutionKernel kernel (13);
            kernel.createGaussianBlur (6.0f);
            // The kernel needs a target of the same size and format as its source, hence the ARGB
            // conversion above.
            blurred = juce::Image (juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight(), true, juce::SoftwareImageType());
            kernel.applyToImage (blurred, snapshot, snapshot.getBounds());
        }
    }

    // The caller gets a plain pointer and must not delete the card; it can become invalid once the
    // card closes or the parent is deleted.
    auto* card = new PresetMetaPlate (std::move (blurred), title, nameEditable, values, std::move (options), std::move (onSave));

    const auto s = scale > 0.0f ? scale : 1.0f;
    // The size is divided by the scale and the transform multiplies it back, so the card still
    // covers the parent. A parent 1200 wide at scale 1.5 gives a card 800 wide. A scale of 0 or
    // less counts as 1.
    card->setBounds (0, 0, (int) std::lround (parent.getWidth() / s), (int) std::lround (parent.getHeight() / s));
    card->setTransform (juce::AffineTransform::scale (s));

    card->setVisible (true);
    parent.addAndMakeVisible (card);
    card->parentWatch = &parent;
    parent.addComponentListener (card);

    card->toFront (true);

    if (nameEditable)
        card->nameBox.selectAll();

    // Only a component on screen can take the focus. With a fixed name, typing starts in the
    // description instead.
    if (card->isShowing())
        (nameEditable ? card->nameBox : card->descriptionBox).grabKeyboardFocus();

    return card;
}

//==============================================================================
void PresetMetaPlate::commit()
{
    if (closed)
        return;

    const auto values = collectValues();

    // A missing name keeps the card open and puts the caret where it is needed. A fixed name is
    // not checked, as the user could not fill it in.
    if (nameEditable && values.name.isEmpty())
    {
        nameBox.grabKeyboardFocus();
        return;
    }

    // The save function may delete what the card covers, and with it the card.
    juce::Component::SafePointer<PresetMetaPlate> safe (this);
    // The copy keeps the function alive while it runs, even if the call deletes the card and its
    // onSave member.
    const auto save = onSave;

    if (save)
        save (values);

    if (safe != nullptr)
        close();
}

void PresetMetaPlate::close()
{
    if (closed)
        return;

    // Set before hiding, because hiding takes the focus from a box and the focus callbacks test
    // this flag. It also makes a second commit or close do nothing until the card is deleted.
    closed = true;
    setVisible (false);

    juce::Component::SafePointer<PresetMetaPlate> safe (this);
    // close() can be called from the card's own mouse, key or editor callbacks, which still use
    // the card as they return, so the deletion waits for the message loop. If the parent has
    // deleted the card by then, the pointer is null and deleting it does nothing.
    juce::MessageManager::callAsync ([safe]
    {
        delete safe.getComponent();
    });
}

PresetMetaPlate::Values PresetMetaPlate::collectValues() const
{
    Values v;
    v.name = nameBox.getText().trim();
    v.category = juce::isPositiveAndBelow (categoryIndex, options.categories.size()) ? options.categories[categoryIndex]
                                                                                     : juce::String();
    v.tags = chips;

    // Text still in the entry is saved as tags without Return being pressed. It goes into the
    // result only; chips stays as it is, so a rejected commit changes nothing on the card.
    if (const auto pending = tagEntry.getText().trim(); pending.isNotEmpty())
        for (const auto& tag : parseTags (pending))
            v.tags.addIfNotAlreadyThere (tag);

    v.description = descriptionBox.getText().trim();
    return v;
}

void PresetMetaPlate::selectCategory (int index)
{
    categoryIndex = index < 0 ? 0 : juce::jmin (index, options.categories.size() - 1);
    repaint();
}

void PresetMetaPlate::showCategoryMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    // The menu runs asynchronously and a choice may arrive after the card is gone, so the items
    // hold a safe pointer rather than this.
    juce::Component::SafePointer<PresetMetaPlate> safe (this);

    for (int i = 0; i < options.categories.size(); ++i)
        menu.addItem (options.categories[i], true, i == categoryIndex, [safe, i]
        {
            if (safe != nullptr)
                safe->selectCategory (i);
        });

    // The target area is in screen coordinates even though the menu opens inside the card. 148 is
    // the category field's width in card units.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withParentComponent (this)
                            .withTargetScreenArea (localAreaToGlobal (categoryFieldArea()).getSmallestIntegerContainer())
                            .withMinimumWidth (148));
}

juce::StringArray PresetMetaPlate::parseTags (const juce::String& text) const
{
    return options.parseTags ? options.parseTags (text) : parseTagList (text);
}

void PresetMetaPlate::addTags (const juce::String& text)
{
    for (const auto& tag : parseTags (text))
        chips.addIfNotAlreadyThere (tag);

    // Called by hand because the card's size has not changed: the entry sits behind the last chip
    // and moves when one is added.
    resized();
    repaint();
}

void PresetMetaPlate::commitTagEntry()
{
    for (const auto& tag : parseTags (tagEntry.getText()))
        addTags (tag);

    clearTagEntry();
    resized();
    repaint();
}

void PresetMetaPlate::commitTagsBeforeComma()
{
    const auto text = tagEntry.getText();
    // Everything before the last comma becomes tags. "warm, pad, br" adds warm and pad and leaves
    // " br" in the entry, with the caret behind it for further typing.
    const auto comma = text.lastIndexOfChar (',');

    if (comma < 0)
        return;

    for (const auto& tag : parseTags (text.substring (0, comma)))
        addTags (tag);

    if (const auto rest = text.substring (comma + 1); rest.isNotEmpty())
    {
        // Keep the value object in step too (see clearTagEntry).
        tagEntry.setText (rest, false);
        tagEntry.getTextValue() = rest;
        tagEntry.moveCaretToEnd();
        tagEntry.repaint();
    }
    else
    {
        clearTagEntry();
    }

    resized();
    repaint();
}

void PresetMetaPlate::clearTagEntry()
{
    tagEntry.clear();

    // A text editor copies its text into its value object when it loses the focus,
    // and once that change has gone round the message loop it sets its text back
    // from the value. Bring the value up to date too, or text cleared while the
    // focus leaves (a tag committed on leaving the entry) comes back as pending
    // text, and a chip removed later would return on saving.
    tagEntry.getTextValue() = juce::String();
    tagEntry.repaint();
}

void PresetMetaPlate::removeTag (int index)
{
    if (juce::isPositiveAndBelow (index, chips.size()))
        chips.remove (index);

    // Chip hover codes are built from the index, so after a removal the old code would mark the
    // next chip. The next mouse move sets it again.
    hover = 0;
    resized();
    repaint();
}

juce::String PresetMetaPlate::tagSuggestion() const
{
    const auto typed = tagEntry.getText().trim().toLowerCase();

    if (typed.isEmpty())
        return {};

    // The first match in list order wins, passing over the typed word itself and tags that are
    // already chips. The typed text is lower-cased and startsWith respects case, so a known tag
    // has to be in lower case to be found.
    for (const auto& known : options.knownTags)
        if (known.startsWith (typed) && known != typed && ! chips.contains (known))
            return known;

    return {};
}

//==============================================================================
juce::Point<int> PresetMetaPlate::cardOrigin() const
{
    // Rounded to whole pixels so that the fields and the boxes on them stay aligned. A component
    // 800 by 600 gives (160, 152); one narrower than the card gives a negative x.
    return { (int) std::lround (getWidth() / 2.0 - 240.0), (int) std::lround (getHeight() / 2.0 - 148.0) };
}

juce::Rectangle<float> PresetMetaPlate::inCard (float x, float y, float w, float h) const
{
    return juce::Rectangle<float> (x, y, w, h) + cardOrigin().toFloat();
}

juce::Rectangle<float> PresetMetaPlate::buttonArea (float right, const juce::String& label) const
{
    // The label sets the width, with 14 pixels to each side; right is in card units and stays
    // fixed.
    const auto w = measured (label, fonts::font (2, 10.0f, 0.2f)) + 28.0f;
    return inCard (right - w, buttonsY, w, buttonHeight);
}

juce::Rectangle<float> PresetMetaPlate::saveButtonArea() const
{
    return buttonArea (saveRight, "SAVE");
}

juce::Rectangle<float> PresetMetaPlate::cancelButtonArea() const
{
    // saveButtonArea() already includes the card's origin and buttonArea() adds it again, so it is
    // taken off here first.
    const auto saveLeft = saveButtonArea().getX() - (float) cardOrigin().x;
    return buttonArea (saveLeft - 8.0f, "CANCEL");
}

juce::Rectangle<float> PresetMetaPlate::categoryFieldArea() const
{
    return categoryField + cardOrigin().toFloat();
}

juce::Rectangle<float> PresetMetaPlate::tagRowArea() const
{
    return tagRow + cardOrigin().toFloat();
}

PresetMetaPlate::TagRow PresetMetaPlate::tagRowLayout() const
{
    const auto font = fonts::font (1, 11.0f, 0.12f);
    const auto x0 = tagRow.getX(), y = tagRow.getY() + 5.0f;
    // The last cell is either the open entry, 120 wide, or the add label with its padding.
    const auto last = tagEntryActive ? 120.0f : measured (addTagLabel, font) + 16.0f;
    const auto right = x0 + tagRow.getWidth() - 5.0f;
    const auto origin = cardOrigin().toFloat();

    TagRow row;
    auto x = x0 + 5.0f;

    for (int i = 0; i < chips.size(); ++i)
    {
        const auto w = measured (chips[i].toUpperCase(), font) + 10.0f + 16.0f;
        const auto isLastChip = i == chips.size() - 1;

        // A chip is shown only if the last cell still fits behind it, and unless it is the final
        // chip, also the 34-wide overflow cell with its gap of 6. The right limit is 34 + 412 - 5
        // = 441, so with the entry open a 60-wide chip fits up to x 215, or 255 if it is the final
        // one.
        if (x + w + 6.0f + last + (isLastChip ? 0.0f : 40.0f) > right)
            break;

        row.rects.push_back (juce::Rectangle<float> (x, y, w, 20.0f) + origin);
        ++row.chipsShown;
        x += w + 6.0f;
    }

    // The order of rects is a rule others rely on: the shown chips first, then the overflow cell
    // if there is one, and the add label or entry at the back.
    if (row.chipsShown < chips.size())
    {
        row.rects.push_back (juce::Rectangle<float> (x, y, 34.0f, 20.0f) + origin);
        x += 40.0f;
    }

    row.rects.push_back (juce::Rectangle<float> (x, y, last, 20.0f) + origin);
    return row;
}

void PresetMetaPlate::resized()
{
    const auto origin = cardOrigin().toFloat();
    nameBox.setBounds (boxOf (nameField + origin));
    descriptionBox.setBounds (boxOf (descriptionField + origin));
    tagEntry.setBounds (tagRowLayout().rects.back().toNearestInt());
}

//==============================================================================
void PresetMetaPlate::activateTagEntry()
{
    // The flag comes first because the layout gives the entry its 120 pixels only while it is set,
    // and the entry has to be visible before it can take the focus.
    tagEntryActive = true;
    resized();
    tagEntry.setVisible (true);
    tagEntry.grabKeyboardFocus();
    repaint();
}

void PresetMetaPlate::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (saveButtonArea().contains (p))
    {
        // commit() may delete the card through the save function, so nothing of it may be used
        // after this call.
        commit();
        return;
    }

    if (cancelButtonArea().contains (p))
    {
        close();
        return;
    }

    if (categoryFieldArea().contains (p))
    {
        showCategoryMenu();
        return;
    }

    const auto row = tagRowLayout();

    for (int i = 0; i < row.chipsShown; ++i)
    {
        if (row.rects[(size_t) i].contains (p))
        {
            removeTag (i);
            return;
        }
    }

    if (tagEntryActive)
    {
        const auto entry = row.rects.back();

        // A click to the right of the open entry, at its height, accepts the suggestion. Other
        // clicks that get this far do nothing more here while the entry is open.
        if (p.x > entry.getRight() && p.y >= entry.getY() && p.y <= entry.getBottom())
        {
            if (const auto suggestion = tagSuggestion(); suggestion.isNotEmpty())
            {
                // The suggestion replaces the typed start, and committing clears the entry, so a
                // focus loss reported later finds no "wa" to add beside "warm".
                tagEntry.setText (suggestion, false);
                commitTagEntry();
            }
        }

        return;
    }

    if (row.rects.back().contains (p) || tagRowArea().contains (p))
        activateTagEntry();
}

void PresetMetaPlate::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // Hover codes: 0 nothing, 1 save, 2 cancel, 3 the add label, 4 the category field, and 10 + i
    // for chip i.
    auto now = 0;

    if (saveButtonArea().contains (p))
        now = 1;
    else if (cancelButtonArea().contains (p))
        now = 2;
    else if (categoryFieldArea().contains (p))
        now = 4;
    else
    {
        const auto row = tagRowLayout();

        if (! tagEntryActive && row.rects.back().contains (p))
            now = 3;
        else
            for (int i = 0; i < row.chipsShown && now == 0; ++i)
                if (row.rects[(size_t) i].contains (p))
                    now = 10 + i;
    }

    if (now != hover)
    {
        hover = now;
        repaint();
    }
}

bool PresetMetaPlate::keyPressed (const juce::KeyPress& key)
{
    if (withoutModifiers (key))
    {
        // Keys the text boxes leave unused come up to the card, so Tab typed in the tag entry is
        // handled here.
        if (key.isKeyCode (juce::KeyPress::returnKey))
            commit();
        else if (key.isKeyCode (juce::KeyPress::escapeKey))
            close();
        else if (key.isKeyCode (juce::KeyPress::tabKey) && tagEntryActive)
        {
            if (const auto suggestion = tagSuggestion(); suggestion.isNotEmpty())
            {
                tagEntry.setText (suggestion, false);
                commitTagEntry();
            }
        }
    }

    return true; // every key is ours: Tab never moves the focus
}

void PresetMetaPlate::focusGained (FocusChangeType cause)
{
    // When the focus returns by other means than a click, it goes on to the open entry. A click on
    // the card is left out, since that is how the user leaves the entry.
    if (cause != focusChangedByMouseClick && tagEntryActive && ! closed && tagEntry.isShowing())
        tagEntry.grabKeyboardFocus();
}

//==============================================================================
void PresetMetaPlate::textEditorTextChanged (juce::TextEditor& editor)
{
    // The entry reports its changes later, on the message loop: by then more keys
    // may have arrived after the comma. Only the text before the comma is a tag.
    if (&editor == &tagEntry && tagEntry.getText().contains (","))
        commitTagsBeforeComma();

    repaint();
}

void PresetMetaPlate::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Return in the entry adds the typed tag and keeps the entry open; with an empty entry, or in
    // another box, it saves the card.
    if (&editor == &tagEntry && tagEntry.getText().trim().isNotEmpty())
        commitTagEntry();
    else
        commit();
}

void PresetMetaPlate::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    // Escape works in two steps here: the first press discards the typed text, the next closes the
    // card.
    if (&editor == &tagEntry && tagEntry.getText().isNotEmpty())
    {
        clearTagEntry();
        repaint();
        return;
    }

    close();
}

void PresetMetaPlate::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor != &tagEntry || closed)
        return;

    // The loss is reported later: by then the entry may have the focus again (a host
    // taking the window's focus away and handing it back), or the whole window may
    // have lost it. Either way the entry stays open with what is typed in it.
    if (tagEntry.hasKeyboardFocus (false) || juce::Component::getCurrentlyFocusedComponent() == nullptr)
        return;

    // The text is committed while the entry is still active, so clicking elsewhere keeps a typed
    // tag.
    if (tagEntry.getText().trim().isNotEmpty())
        commitTagEntry();

    // Cleared before resized(), so the layout goes back to the width of the add label.
    tagEntryActive = false;
    tagEntry.setVisible (false);
    resized();
    repaint();
}

juce::RectangleList<float> PresetMetaPlate::getOpaqueArea() const
{
    // Stays empty without a picture, so nothing is claimed as opaque then. At scale 1 the blur
    // reaches 12 pixels inwards, within the 16 left out.
    juce::RectangleList<float> area;

    // The blur fades to transparent over its last few pixels at each edge.
    if (background.isValid())
        area.add (getLocalBounds().toFloat().reduced (16.0f));

    return area;
}

void PresetMetaPlate::componentBeingDeleted (juce::Component& component)
{
    // A JUCE parent does not delete its children, so the card does it here. Clearing parentWatch
    // keeps the destructor away from the dying parent, and the deletion has to stay the last
    // statement.
    component.removeComponentListener (this);
    parentWatch = nullptr;
    delete this;
}
} // namespace velk
