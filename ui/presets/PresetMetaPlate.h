#pragma once

#include "ui/look/OpaqueCover.h"
#include "ui/look/ScaledArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace velk
{
/** The preset metadata card: name, category, tags and a one-line description on a
    480 by 296 card over a blurred copy of the view it covers.

    The card holds no preset data: it starts from a `Values` record and hands a new
    one to its save function when the user saves. It owns itself: after it closes it
    deletes itself asynchronously, and it deletes itself at once (saving nothing)
    when the component it covers is deleted. Message thread only.
*/
class PresetMetaPlate : public juce::Component,
                        public juce::TextEditor::Listener,
                        public juce::ComponentListener,
                        public OpaqueCover
{
public:
    /** What the card edits. */
    struct Values
    {
        juce::String name;
        juce::String category;
        juce::StringArray tags;        ///< lower case, no duplicates
        juce::String description;      ///< one line, may be empty
    };

    /** What the card offers. */
    struct Options
    {
        juce::StringArray categories;                               ///< menu entries; empty means just "User"
        std::function<juce::StringArray (const juce::String&)> parseTags; ///< typed text to tags; empty: parseTagList
        juce::StringArray knownTags;                                ///< completion candidates, in this order
    };

    /** A text field that repaints the card when it gains or loses the focus, so the
        field's focus ring follows. */
    class Box : public juce::TextEditor
    {
    public:
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;
    };

    /** Builds the card; the caller places it (see `showPresetMetaPlate`). */
    PresetMetaPlate (juce::Image background, const juce::String& title, bool nameEditable, const Values& values,
                     Options options, std::function<void (const Values&)> onSave);
    ~PresetMetaPlate() override;

    /** Saves (unless the name is editable and empty: then the name field takes the
        focus) and closes. Nothing once closed. */
    void commit();

    /** Hides the card and deletes it later on the message thread; only the first call acts. */
    void close();

    /** The values as typed: trimmed name and description, the chosen category, the
        chips plus the tags still pending in the tag entry. */
    Values collectValues() const;

    void showCategoryMenu();
    void selectCategory (int index);
    /** Adds every tag of the text not yet a chip. */
    void addTags (const juce::String& text);
    /** Turns the tag entry's text into chips and clears the entry. */
    void commitTagEntry();
    /** Turns the tag entry's text before its last comma into chips and leaves what
        follows that comma in the entry; nothing without a comma. Typing runs it, so
        letters typed after a comma are never taken with the tag before it, however
        late the entry reports the comma. */
    void commitTagsBeforeComma();
    void removeTag (int index);
    /** The first known tag that starts with the entry's text, is not that text and
        not yet a chip; empty when none. */
    juce::String tagSuggestion() const;
    juce::StringArray parseTags (const juce::String& text) const;

    /** The tag row: the rectangles of the chips shown, then the overflow mark when
        some chips do not fit, then the add-tag button or the tag entry. */
    struct TagRow
    {
        std::vector<juce::Rectangle<float>> rects;
        int chipsShown = 0;
    };
    TagRow tagRowLayout() const;

    //==============================================================================
    // State and areas, for tests (areas in the card component's coordinates).
    bool isClosed() const noexcept { return closed; }
    bool isTagEntryActive() const noexcept { return tagEntryActive; }
    int getHover() const noexcept { return hover; }
    int getCategoryIndex() const noexcept { return categoryIndex; }
    const juce::StringArray& getChips() const noexcept { return chips; }
    const juce::Image& getBackground() const noexcept { return background; }
    Box& getNameBox() noexcept { return nameBox; }
    Box& getDescriptionBox() noexcept { return descriptionBox; }
    Box& getTagEntry() noexcept { return tagEntry; }

    juce::Point<int> cardOrigin() const;
    juce::Rectangle<float> saveButtonArea() const;
    juce::Rectangle<float> cancelButtonArea() const;
    juce::Rectangle<float> categoryFieldArea() const;
    juce::Rectangle<float> tagRowArea() const;

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    /** Given the focus other than by a click on it while the tag entry is open (the
        window getting the focus back from the host), hands it to the tag entry. */
    void focusGained (FocusChangeType cause) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void componentBeingDeleted (juce::Component& component) override;

    /** With its blurred background the card hides everything beneath it (less a
        margin where the blur fades at the edges). */
    juce::RectangleList<float> getOpaqueArea() const override;

private:
    friend PresetMetaPlate* showPresetMetaPlate (juce::Component&, const juce::String&, bool, const Values&,
                                                 Options, std::function<void (const Values&)>, float);

    juce::Rectangle<float> inCard (float x, float y, float w, float h) const;
    /** A button's area: its right edge and its label. */
    juce::Rectangle<float> buttonArea (float right, const juce::String& label) const;
    void activateTagEntry();
    /** Empties the tag entry: its text, its undo history and its value object. */
    void clearTagEntry();

    void paintField (juce::Graphics& g, juce::Rectangle<float> r, bool focused) const;
    void paintButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool hovered, bool primary) const;

    juce::WeakReference<juce::Component> parentWatch;
    juce::Image background;
    vindral::ui::ScaledArt scaledBackground; ///< the background resampled for the display scale
    juce::String title;
    bool nameEditable = true;
    Options options;
    std::function<void (const Values&)> onSave;
    Box nameBox, descriptionBox, tagEntry;
    juce::StringArray chips;
    int categoryIndex = 0;
    bool tagEntryActive = false;
    int hover = 0;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMetaPlate)
};

/** Tags from typed text: split at commas; each piece trimmed, leading '#' removed,
    trimmed again and lower-cased; non-empty ones once, in order. */
juce::StringArray parseTagList (const juce::String& text);

/** Covers `parent` with a new card drawn at `scale` (the card's own size is the
    parent's divided by the scale), over a blurred snapshot of the parent, and gives
    the name field (or, when the name is fixed, the description field) the keyboard
    focus. Returns the card, which owns itself. Message thread. */
PresetMetaPlate* showPresetMetaPlate (juce::Component& parent, const juce::String& title, bool nameEditable,
                                      const PresetMetaPlate::Values& values, PresetMetaPlate::Options options,
                                      std::function<void (const PresetMetaPlate::Values&)> onSave, float scale);
} // namespace velk
