// The state blob written and restored in-process: the exact bytes of a fresh
// instance, the repairs on restore and what a restore resets; and the host programs.

#include "PlatformFixture.h"

#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"

#include <atomic>
#include <cstring>
#include <thread>

using namespace kalvex::test;

namespace
{
// Processor state is turned into a blob with getStateInformation and put back with
// setStateInformation, and the results are compared as raw bytes, as XML and as live parameter
// values. A blob is a four-byte mark, a four-byte length, the XML in UTF-8 and a closing zero
// byte. Helpers convert both ways, so a test can save, change one attribute and restore. Later
// tests select host programs, first on the message thread and then from other threads. There the
// test's own thread is the message thread, and whether it pumps its loop decides where and when
// the work is done.
juce::String xmlOf (const juce::MemoryBlock& blob)
{
    // Skips the 8 bytes of mark and length. The size is reduced by 9 because the closing zero byte
    // is not part of the text either.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// Text that does not parse fails the test and gives an empty block, so a typo in a test's XML is
// not taken for a refused state.
juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    const auto xml = juce::parseXML (xmlText);
    EXPECT_NE (xml, nullptr) << xmlText;
    return xml != nullptr ? blobOf (*xml) : juce::MemoryBlock();
}

/** The "value" text of the PARAM child with that id in a blob, or "<none>". */
juce::String storedValue (const juce::MemoryBlock& blob, const juce::String& id)
{
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return child->hasAttribute ("value") ? child->getStringAttribute ("value") : "<no value>";

    return "<none>";
}

class StateBlob : public PlatformFixture
{
protected:
    juce::MemoryBlock save()
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void restore (const juce::MemoryBlock& blob) { processor.setStateInformation (blob.getData(), (int) blob.getSize()); }

    /** A fresh blob's XML with one change made by `edit`. */
    template <typename Edit>
    juce::MemoryBlock editedBlob (Edit edit)
    {
        // Taken from the processor as it is at this moment, so whatever the edit leaves alone
        // carries the values the test has set before.
        const auto blob = save();
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        edit (*xml);
        return blobOf (*xml);
    }

    // Returns null for an id the blob does not have. The edits below use the result directly, so
    // they must name a parameter that is stored.
    static juce::XmlElement* paramChild (juce::XmlElement& root, const juce::String& id)
    {
        for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return child;

        return nullptr;
    }
};
} // namespace

TEST_F (StateBlob, FreshInstanceBlobByteForByte)
{
    // The order counts as much as the values, since the comparison is byte for byte: a parameter
    // added, moved or given another default changes this table. There are 45 rows, one for each
    // stored parameter.
    const char* expectedValues[][2] {
        { "a50", "0.0" },     { "a130", "0.0" },    { "a320", "0.0" },      { "a800", "0.0" },   { "a2k", "0.0" },
        { "a5k", "0.0" },     { "a12k", "0.0" },    { "b50", "0.0" },       { "b130", "0.0" },   { "b320", "0.0" },
        { "b800", "0.0" },    { "b2k", "0.0" },     { "b5k", "0.0" },       { "b12k", "0.0" },   { "sa50", "1.0" },
        { "sa130", "1.0" },   { "sa320", "1.0" },   { "sa800", "1.0" },     { "sa2k", "1.0" },   { "sa5k", "1.0" },
        { "sa12k", "1.0" },   { "sb50", "1.0" },    { "sb130", "1.0" },     { "sb320", "1.0" },  { "sb800", "1.0" },
        { "sb2k", "1.0" },    { "sb5k", "1.0" },    { "sb12k", "1.0" },     { "inTrim", "0.0" }, { "outTrim", "0.0" },
        { "preamp", "1.0" },  { "eqIn", "1.0" },    { "stereo", "0.0" },    { "bypass", "0.0" }, { "step", "0.0" },
        { "range", "0.0" },   { "hpf", "0.0" },     { "lpf", "0.0" },       { "autoGain", "0.0" }, { "mix", "100.0" },
        { "delta", "0.0" },   { "tolerance", "0.0" }, { "focus", "50.0" },  { "drive", "0.0" },  { "os", "1.0" },
    };

    juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                      "<KALVEX stateVersion=\"1\" presetName=\"Init\" presetBank=\"factory\">");

    for (const auto& v : expectedValues)
        xml << "<PARAM id=\"" << v[0] << "\" value=\"" << v[1] << "\"/>";

    // The MIDI element is written even when nothing is bound.
    xml << "<MIDI/></KALVEX>";

    juce::MemoryOutputStream expected;
    expected.write ("VC2!", 4);
    // The length counts bytes of UTF-8, not characters, and leaves out the closing zero, which is
    // written separately below. writeInt stores it with the low byte first.
    expected.writeInt ((int) xml.getNumBytesAsUTF8());
    expected << xml;
    expected.writeByte (0);

    const auto blob = save();
    // The text is compared first because a difference is readable there; the byte comparison then
    // covers mark, length and closing zero.
    EXPECT_EQ (xmlOf (blob), xml);
    EXPECT_EQ (blob, expected.getMemoryBlock());
}

TEST_F (StateBlob, RestoredAndSavedAgainWithRepairs)
{
    // restoredPlain is what the parameter reads after the restore, savedText what the next save
    // writes. They can differ, because text within the range is kept as it came.
    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> edit;
        const char* id;
        float restoredPlain;
        const char* savedText;
    };

    // A finite value outside the range is clamped, so 12 becomes 8.0. One that is no finite float
    // goes to the default: -1e300 gives 0.0, not -8.0. Valid text survives unchanged, so "3" is
    // not rewritten as "3.0", and 2.4 for a choice reads as 2 but is saved as "2.4" again. A
    // missing PARAM leaves the parameter where it was.
    const Case cases[] {
        { "above the range", [] (auto& x) { paramChild (x, "a50")->setAttribute ("value", "12"); }, "a50", 8.0f, "8.0" },
        { "below the range", [] (auto& x) { paramChild (x, "a50")->setAttribute ("value", "-12"); }, "a50", -8.0f, "-8.0" },
        { "beyond a float", [] (auto& x) { paramChild (x, "a50")->setAttribute ("value", "-1e300"); }, "a50", 0.0f, "0.0" },
        { "inside, as text", [] (auto& x) { paramChild (x, "a130")->setAttribute ("value", "3"); }, "a130", 3.0f, "3" },
        { "not a number", [] (auto& x) { paramChild (x, "mix")->setAttribute ("value", "nan"); }, "mix", 100.0f, "100.0" },
        { "infinite", [] (auto& x) { paramChild (x, "focus")->setAttribute ("value", "inf"); }, "focus", 50.0f, "50.0" },
        { "no PARAM child", [] (auto& x) { x.removeChildElement (paramChild (x, "drive"), true); }, "drive", 4.0f, "4.0" },
        { "a choice between steps", [] (auto& x) { paramChild (x, "hpf")->setAttribute ("value", "2.4"); }, "hpf", 2.0f, "2.4" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Moved away from the defaults first, so that "left as is" and "back to the
        // default" can be told apart.
        turn ("mix", 40.0f);
        turn ("focus", 70.0f);
        turn ("drive", 4.0f);
        // With a50 at 5.0, the possible outcomes for a bad value all look different: ignored gives
        // 5.0, default 0.0, clamped 8.0 or -8.0.
        turn ("a50", 5.0f);

        // Has to come after the moves above, since the blob is made from the current values.
        auto blob = editedBlob (c.edit);
        restore (blob);

        EXPECT_FLOAT_EQ (plain (c.id), c.restoredPlain);
        EXPECT_EQ (storedValue (save(), c.id), c.savedText);
    }
}

TEST_F (StateBlob, UnknownParametersBankCaseAndMidiChild)
{
    // An unknown PARAM is kept and written after the parameters, before MIDI.
    auto blob = editedBlob ([] (juce::XmlElement& x)
    {
        // The parent element takes ownership on insertion, so there is no delete here.
        auto* extra = new juce::XmlElement ("PARAM");
        extra->setAttribute ("id", "shine");
        extra->setAttribute ("value", "0.25");
        // Put among the known parameters on purpose: the order on saving must not depend on where
        // the unknown one stood.
        x.insertChildElement (extra, 3);
        // Bank texts are matched with their case, so "FILE" is not "file" and the bank falls back
        // to factory. Together with the name that makes "Kick Thump" program 13.
        x.setAttribute ("presetBank", "FILE");
        x.setAttribute ("presetName", "Kick Thump");

        // The saved blob has a MIDI element even without bindings, so there is one to add to.
        auto* cc = x.getChildByName ("MIDI")->createNewChildElement ("CC");
        cc->setAttribute ("cc", 74);
        cc->setAttribute ("param", "a12k");
    });

    restore (blob);
    EXPECT_EQ (platform.presetBank(), 0) << "\"FILE\" is no bank text";
    EXPECT_EQ (platform.currentProgram(), 13);
    EXPECT_EQ (platform.midiLearn().ccFor ("a12k"), 74);

    const auto saved = save();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    // 45 parameters, the unknown one and MIDI make 47, so the last known parameter has index 44.
    ASSERT_EQ (xml->getNumChildElements(), 47);
    EXPECT_EQ (xml->getChildElement (44)->getStringAttribute ("id"), "os");
    EXPECT_EQ (xml->getChildElement (45)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<PARAM id=\"shine\" value=\"0.25\"/>");
    EXPECT_EQ (xml->getChildElement (46)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MIDI><CC cc=\"74\" param=\"a12k\"/></MIDI>");

    // A blob without MIDI clears every binding; the root's type is compared ignoring case.
    restore (blobOf (juce::String ("<kalvex presetName=\"Vocal Air\" presetBank=\"factory\"/>")));
    // The root in this blob has no children at all; missing MIDI means no bindings, unlike a
    // missing PARAM, which leaves the value alone.
    EXPECT_TRUE (platform.midiLearn().mappings().empty());
    EXPECT_EQ (platform.presetName(), "Vocal Air");
    EXPECT_EQ (platform.currentProgram(), 1);
    EXPECT_EQ (storedValue (save(), "shine"), "<none>") << "only the last restored blob's extras are kept";
}

TEST_F (StateBlob, BlobsThatAreNoStateRestoreNothing)
{
    // A value away from the default and one undo entry: both would be lost if a bad blob were
    // restored in part.
    turn ("a800", 3.0f);
    const auto good = save();
    const auto* bytes = static_cast<const char*> (good.getData());

    // Replaces the length field behind the four-byte mark in a copy of a good blob, so the length
    // is the one thing wrong with it. The number is stored low byte first, whatever the machine's
    // own order.
    auto withCount = [&] (int count)
    {
        juce::MemoryBlock b (good);
        auto* p = static_cast<char*> (b.getData()) + 4;
        const auto le = juce::ByteOrder::swapIfBigEndian ((juce::uint32) count);
        std::memcpy (p, &le, 4);
        return b;
    };

    // The rows fail at different stages: nothing after the header, a wrong mark, a length of zero
    // or below, a foreign root element, text that is not XML, and a document type with an entity.
    const juce::MemoryBlock cases[] {
        juce::MemoryBlock (bytes, 8),
        juce::MemoryBlock ("VC2?xxxx<KALVEX/>", 18),
        withCount (0),
        withCount (-5),
        blobOf (juce::String ("<OTHER presetName=\"Vocal Air\"/>")),
        [] { juce::MemoryBlock b; b.append ("VC2!", 4); b.append ("\x0a\0\0\0", 4); b.append ("not xml at", 10); b.append ("", 1); return b; }(),
        [] {
            // The values in here are valid, so if such a document were accepted, a800 would go to
            // -3 and the name would no longer be "Init".
            const juce::String text ("<?xml version=\"1.0\"?><!DOCTYPE KALVEX [<!ENTITY a \"Vocal Air\">]>"
                                     "<KALVEX presetName=\"&a;\"><PARAM id=\"a800\" value=\"-3\"/></KALVEX>");
            juce::MemoryBlock b; b.append ("VC2!", 4);
            const auto n = (int) text.getNumBytesAsUTF8();
            b.append (&n, 4); b.append (text.toRawUTF8(), (size_t) n); b.append ("", 1);
            return b;
        }(),
    };

    for (const auto& blob : cases)
    {
        turn ("a800", 3.0f);
        restore (blob);
        EXPECT_FLOAT_EQ (plain ("a800"), 3.0f);
        EXPECT_EQ (platform.presetName(), "Init");
        // A successful restore clears the undo history, so an entry that is still there shows the
        // blob was turned away before anything was reset.
        EXPECT_TRUE (platform.canUndo()) << "nothing restored, nothing cleared";
    }

    // A size above zero must not lead to reading through a null pointer.
    processor.setStateInformation (nullptr, 100);
    EXPECT_FLOAT_EQ (plain ("a800"), 3.0f);
}

TEST_F (StateBlob, RestoreResetsSlotsQueueUndoAndIdentity)
{
    // Sets up one of everything a restore should reset, plus a UI size it should keep.
    platform.setUiSize (1.5f);
    turn ("a800", 3.0f);
    platform.loadFactory (12, false);
    platform.selectSlot (1);
    // Switching to the second slot has filled the first one, so the check for empty slots further
    // down means something.
    ASSERT_TRUE (platform.slot (0).filled);
    ASSERT_TRUE (platform.canUndo());

    // A switch waiting for the gate is dropped, and the armed gate released.
    renderBlock (4096);
    platform.step (1);
    ASSERT_TRUE (platform.isSwitchArmed());

    const auto before = hostDisplay.programChanges;
    // Names a user preset and one value; whatever else the restore resets follows from restoring,
    // not from the blob's content.
    restore (blobOf (juce::String ("<KALVEX presetName=\"My Song\" presetBank=\"user\"><PARAM id=\"a800\" value=\"-2\"/></KALVEX>")));

    EXPECT_FALSE (platform.isSwitchArmed());
    // Dropping the switch is not enough. The gate was armed for it and would stay silent until it
    // gave up by itself, so the release has to catch up with the arm.
    EXPECT_EQ (platform.gate.releaseGeneration(), platform.gate.armGeneration());
    EXPECT_FALSE (platform.slot (0).filled);
    EXPECT_FALSE (platform.slot (1).filled);
    EXPECT_FALSE (platform.canUndo());
    EXPECT_FALSE (platform.canRedo());
    EXPECT_EQ (platform.presetName(), "My Song");
    EXPECT_EQ (platform.presetBank(), 1);
    // Slot 1 was active before, so a restore also returns to the first slot.
    EXPECT_EQ (platform.activeSlot(), 0);
    EXPECT_EQ (platform.currentProgram(), -1) << "a user preset is no program";
    EXPECT_EQ (plain ("a800"), -2.0f);
    EXPECT_EQ (platform.uiSize(), 1.5f) << "a blob without a scale leaves it";
    EXPECT_GT (hostDisplay.programChanges, before);

    // The dropped step never runs.
    tick();
    // A tick, then audio through the gate, then another tick: the sequence in which a waiting step
    // would get its chance to run.
    renderBlock (4096);
    tick();
    EXPECT_EQ (platform.presetName(), "My Song");

    // Undo after a restore starts from the restored values.
    turn ("a800", 1.0f);
    platform.undo();
    // Undo goes back to -2.0 from the blob, not to the 3.0 set before it, so the history has a new
    // starting point.
    EXPECT_EQ (plain ("a800"), -2.0f);
}

TEST_F (StateBlob, TheHostHearsOfAProgramChangeOnlyWhenARestoreChangesSomething)
{
    // Starts from a program and a moved value, so the saved state differs from a fresh one in
    // both.
    processor.setCurrentProgram (5);
    turn ("a800", 3.0f);
    const auto saved = save();

    // notifications is the exact number expected for that row, judged against the state the row
    // before it left.
    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
        int notifications;
    };

    // The edited blobs are made while this table is built, before any restore, so each differs
    // from the saved state in one respect. That is why going back to the saved state notifies once
    // after an edit, but not when it is already in place.
    const Case cases[] {
        { "the state it has", saved, 0 },
        { "the same state again", saved, 0 },
        { "another value", editedBlob ([] (juce::XmlElement& xml) { paramChild (xml, "a800")->setAttribute ("value", -1.0); }), 1 },
        { "back to the saved state", saved, 1 },
        { "another preset name", editedBlob ([] (juce::XmlElement& xml) { xml.setAttribute ("presetName", "My Song"); xml.setAttribute ("presetBank", "user"); }), 1 },
        { "the saved state once more", saved, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = hostDisplay.programChanges;
        restore (c.blob);
        EXPECT_EQ (hostDisplay.programChanges - before, c.notifications);
    }

    EXPECT_EQ (plain ("a800"), 3.0f);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
}

TEST_F (StateBlob, UiScaleIsStoredClampedAndWrittenOnlyWhenSet)
{
    // A size that was never set leaves no attribute behind.
    EXPECT_FALSE (xmlOf (save()).contains ("uiSize"));

    struct Case { const char* text; float stored; };
    // The size is kept between 0.75 and 2.0: 5 becomes 2.0 and 0.5 becomes 0.75. Zero and negative
    // sizes are clamped the same way and do not count as "not set".
    const Case cases[] { { "1.25", 1.25f }, { "5", 2.0f }, { "0.5", 0.75f }, { "0", 0.75f }, { "-1", 0.75f } };

    for (const auto& c : cases)
    {
        restore (blobOf ("<KALVEX presetName=\"Init\" uiSize=\"" + juce::String (c.text) + "\"/>"));
        EXPECT_FLOAT_EQ (platform.uiSize(), c.stored) << c.text;
    }

    // The last row asked for -1, and the clamped 0.75 is what gets saved, not the text from the
    // blob.
    EXPECT_TRUE (xmlOf (save()).contains ("uiSize=\"0.75\""));
}

//==============================================================================
TEST_F (StateBlob, ProgramsAreTheFactoryList)
{
    // Valid indices run from 0 to 59. "Init" has no category in front, the others checked here
    // show category and name, and an index outside the list gives an empty name.
    EXPECT_EQ (processor.getNumPrograms(), 60);
    EXPECT_EQ (processor.getProgramName (0), "Init");
    EXPECT_EQ (processor.getProgramName (1), "Vocals - Vocal Air");
    EXPECT_EQ (processor.getProgramName (13), "Drums - Kick Thump");
    EXPECT_EQ (processor.getProgramName (59), "Creative - Tilt Bright");
    EXPECT_EQ (processor.getProgramName (60), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
}

TEST_F (StateBlob, SelectingProgramsOnTheMessageThread)
{
    // recordsTransaction says whether the call is a real change. Such a change adds one undo entry
    // and one host notification, the other calls neither.
    struct Case { int index; int expectedProgram; const char* expectedName; bool recordsTransaction; };
    // The rows build on each other: program 0 does nothing at first, but loads once program 5 has
    // been selected.
    const Case cases[] {
        { 0, 0, "Init", false },           // "Init" is current: nothing
        { 60, 0, "Init", false },          // outside the list
        { -1, 0, "Init", false },
        { 5, 5, "Silky Top", true },
        { 5, 5, "Silky Top", false },      // already the current program
        { 0, 0, "Init", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto transactionsBefore = undoManager().getUndoDescriptions().size();
        const auto notificationsBefore = hostDisplay.programChanges;

        processor.setCurrentProgram (c.index);

        EXPECT_EQ (processor.getCurrentProgram(), c.expectedProgram);
        EXPECT_EQ (platform.presetName(), c.expectedName);
        EXPECT_EQ (undoManager().getUndoDescriptions().size(), transactionsBefore + (c.recordsTransaction ? 1 : 0));
        // Exactly one, although loading a preset moves many parameters.
        EXPECT_EQ (hostDisplay.programChanges, notificationsBefore + (c.recordsTransaction ? 1 : 0));
    }

    EXPECT_EQ (undoManager().getUndoDescription(), "Preset: Init");
    EXPECT_TRUE (velk::presets::recentPresets().isEmpty()) << "host program changes are not recent presets";
}

TEST_F (StateBlob, InitLoadsOverAPresetThatIsNoFactoryRow)
{
    struct Case { const char* name; const char* bank; };
    // Name and bank must both match a factory row. "Init" from the user bank is not program 0, and
    // "Gone Preset" claims the factory bank but has no row there.
    const Case cases[] { { "My Song", "user" }, { "Init", "user" }, { "Take 3", "file" }, { "Gone Preset", "factory" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + c.bank);
        // With a800 at -2 the later 0.0 shows that "Init" was really loaded and not just named.
        restore (blobOf ("<KALVEX presetName=\"" + juce::String (c.name) + "\" presetBank=\"" + c.bank
                         + "\"><PARAM id=\"a800\" value=\"-2\"/></KALVEX>"));

        EXPECT_EQ (processor.getCurrentProgram(), -1) << "the host is shown no program";

        const auto notificationsBefore = hostDisplay.programChanges;
        // Selecting program 0 does nothing while the factory "Init" is current. Here no program is
        // current, so the same call must load.
        processor.setCurrentProgram (0);

        EXPECT_EQ (platform.presetName(), "Init");
        EXPECT_EQ (platform.presetBank(), 0);
        EXPECT_EQ (plain ("a800"), 0.0f);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (undoManager().getUndoDescription(), "Preset: Init");
        EXPECT_EQ (hostDisplay.programChanges, notificationsBefore + 1);
    }

    // Loading a user preset over a factory program tells the host that none is current.
    processor.setCurrentProgram (5);
    ASSERT_EQ (processor.getCurrentProgram(), 5);
    const auto notificationsBefore = hostDisplay.programChanges;
    restore (blobOf (juce::String ("<KALVEX presetName=\"My Song\" presetBank=\"user\"/>")));
    // The blob has no parameters, so the changed identity alone is enough to take the program away
    // and tell the host.
    EXPECT_EQ (processor.getCurrentProgram(), -1);
    EXPECT_GT (hostDisplay.programChanges, notificationsBefore);
}

TEST_F (StateBlob, ProgramSelectedOnAnotherThreadHasLoadedWhenTheCallReturns)
{
    // The message thread runs its loop; the host's thread takes its lock and loads
    // the program there, so the host can be told inside its call.
    std::atomic<bool> finished { false };
    std::thread host ([&]
    {
        processor.setCurrentProgram (5);
        // Checked on the host's thread, directly after the call, because by the time the thread is
        // joined a late load could have caught up.
        EXPECT_EQ (platform.presetName(), "Silky Top") << "loaded before the host's call returned";
        EXPECT_FLOAT_EQ (plain ("a12k"), 5.0f);
        finished = true;
    });

    // Pumping in short slices lets the host's thread take the lock between messages and lets the
    // loop end soon after it has finished.
    while (! finished)
        pump (5);

    host.join();
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (undoManager().getUndoDescription(), "Preset: Silky Top");
}

TEST_F (StateBlob, ProgramSelectedWhileTheMessageThreadWaitsForTheHostLoadsThereLater)
{
    // The message thread waits for the host's thread (here: for it to end), so its
    // lock cannot be had: after a bounded wait the program goes over to it.
    std::thread host ([this] { processor.setCurrentProgram (5); });
    // The test runs on the message thread, so nothing is dispatched during the join. The call has
    // to come back by itself, or both threads would wait for each other.
    host.join();

    EXPECT_EQ (platform.presetName(), "Init") << "not on the host's thread";

    // Pumps at most 100 times 10 ms, about a second, and stops as soon as the program is there.
    for (int i = 0; i < 100 && platform.presetName() != "Silky Top"; ++i)
        pump (10);

    EXPECT_EQ (platform.presetName(), "Silky Top");
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_FLOAT_EQ (plain ("a12k"), 5.0f);
    EXPECT_EQ (undoManager().getUndoDescription(), "Preset: Silky Top");
}

TEST_F (StateBlob, ARestoreCancelsAProgramChangeStillOnItsWay)
{
    // A program on its way to the message thread (which could not be had in time),
    // then a restore: the restore wins; a program after it loads.
    const auto init = save();
    // Leaves program 5 waiting for the message thread, in the same way as the test before.
    std::thread host ([&] { processor.setCurrentProgram (5); });
    host.join();
    // Has to come before the loop is pumped, while the program change is still waiting.
    restore (init);
    // Gives the cancelled change time to arrive, so "Init" below means it was dropped and not just
    // late.
    pump (100);
    EXPECT_EQ (platform.presetName(), "Init");

    std::atomic<bool> finished { false };
    std::thread later ([&]
    {
        // Cancelling must reach just the changes asked for before the restore. If it stayed in
        // force, this one would be lost too.
        processor.setCurrentProgram (7);
        finished = true;
    });

    while (! finished)
        pump (5);

    later.join();
    EXPECT_EQ (platform.presetName(), kalvex::factoryPresets()[7].name) << "a program after the restore is not lost";
}

TEST_F (StateBlob, RestoreFromAHostThreadIsDoneWhenTheCallReturns)
{
    turn ("a800", 3.0f);
    // The state is saved at 3.0 and the value then moved to -4.0, so a restore that did not happen
    // would be visible.
    const auto target = save();
    turn ("a800", -4.0f);

    std::atomic<bool> finished { false };
    std::thread host ([&]
    {
        // The call blocks until the message thread has done the restore, so finished becomes true
        // after the values are in place.
        processor.setStateInformation (target.getData(), (int) target.getSize());
        finished = true;
    });

    // The restore runs here, on the message thread, while the host's thread waits.
    while (! finished)
        pump (5);

    host.join();
    EXPECT_FLOAT_EQ (plain ("a800"), 3.0f);
    // The two knob turns had left undo entries; a restore asked for by another thread clears them
    // as well.
    EXPECT_FALSE (platform.canUndo());
}
