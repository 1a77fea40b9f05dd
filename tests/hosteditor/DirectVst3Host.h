#pragma once

// A VST3 host on Linux the way Ardour is one: it loads the built module itself,
// opens editor views of its instances in X windows of its own, and hands every
// view the same run loop through its plug frame. The run loop is polled by the
// test: it keeps the file descriptors the plug-in registered and calls their
// handlers when they are readable. A component handler records what the plug-in
// tells the host, and a click can be sent into an open view's window.
//
// Everything runs on the test's main thread (the host's GUI thread); once a view
// is attached the plug-in's JUCE takes it as its message thread too.

#include <juce_gui_basics/juce_gui_basics.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kalvex::test
{
/** The host's one run loop: which handler listens to which file descriptor, and how
    often each descriptor was dispatched. Registered timers are kept but never run
    (the plug-in does not use them). */
class SharedRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }

    /** The descriptors some handler listens to now. */
    std::set<int> registeredFds() const;

    /** Polls the registered descriptors for the given time and calls the handlers of
        each readable one (and lets the test's own JUCE handle its messages). */
    void run (int milliseconds);

    /** How often each descriptor was dispatched so far. */
    std::map<int, int> dispatches;

    /** Descriptors the loop never wakes a handler for, though they are readable. */
    std::set<int> muted;

private:
    std::vector<std::pair<int, Steinberg::Linux::IEventHandler*>> handlers;
};

/** True for a descriptor connected to the X server. */
bool isXConnection (int fd);

/** Runs the loop until the condition holds, at most the given time; whether it holds. */
bool runUntil (SharedRunLoop& loop, const std::function<bool()>& condition, int timeoutMs);

/** Where the editor's next-preset key sits in a view at 100 %. */
juce::Point<int> nextPresetKeyInView();

/** The host's side of one view: its X window, and a plug frame that also hands out
    the shared run loop. */
class HostFrame final : public Steinberg::IPlugFrame
{
public:
    /** The window is a temporary one (no window manager handles it) unless other
        style flags are given: 0 makes it a plain window, as a host's plug-in window is. */
    explicit HostFrame (SharedRunLoop& loop, int styleFlags = juce::ComponentPeer::windowIsTemporary);

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    /** The X window the view is embedded in. */
    juce::Component window;

private:
    SharedRunLoop& loop;
};

/** The host's component handler (also its unit handler): records the edits, the
    restarts and the program list notices the plug-in sends. */
class RecordingHandler final : public Steinberg::Vst::IComponentHandler,
                               public Steinberg::Vst::IUnitHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API notifyUnitSelection (Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API notifyProgramListChange (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    /** "edit <id> <value>", "restart <flags>" and "program list <list id> <program>",
        in order (begin and end of edits are left out). */
    juce::StringArray calls;
};

/** The built module, loaded and entered (left again when destroyed). */
class Vst3Module
{
public:
    Vst3Module();
    ~Vst3Module();

    Steinberg::IPluginFactory* factory() const noexcept { return pluginFactory; }

private:
    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
};

/** One instance: its component and edit controller, connected, and at most one open view. */
class DirectInstance
{
public:
    explicit DirectInstance (Vst3Module& module);
    ~DirectInstance();

    bool isValid() const noexcept { return component != nullptr && controller != nullptr; }

    /** Creates the editor view and attaches it into the frame's window. */
    bool openView (HostFrame& frame);

    /** Detaches and releases the view. */
    void closeView();

    /** Makes the handler the controller's component handler. */
    void setComponentHandler (RecordingHandler& handler);

    /** A left click at a point of the open view (its own pixels), sent to its X window
        the way the X server delivers one. False when there is no window to send to. */
    bool clickInView (HostFrame& frame, juce::Point<int> at);

    /** The program-change parameter's identifier, or -1. */
    int programParameterId() const;

    /** The component's state as the host would save it. */
    juce::MemoryBlock componentState() const;

    Steinberg::IPlugView* getView() const noexcept { return view; }
    Steinberg::Vst::IComponent* getComponent() const noexcept { return component; }
    Steinberg::Vst::IEditController* getController() const noexcept { return controller; }

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    Steinberg::IPlugView* view = nullptr;
};
/** The built plug-in with one instance whose handler records, and its editor open at
    100 % in a frame on a shared loop, nothing over its top bar (the quick start is
    marked seen first). The loop has run for half a second and the record is empty.
    The frame's window has the given style flags (see HostFrame). */
class EditorInHost
{
public:
    explicit EditorInHost (int frameStyleFlags = juce::ComponentPeer::windowIsTemporary);
    ~EditorInHost();

    /** Whether the module loaded, the instance was made and its view opened. */
    bool isReady() const noexcept { return opened; }

    Vst3Module module;
    SharedRunLoop loop;
    HostFrame frame;
    DirectInstance instance { module };
    RecordingHandler handler;

    /** Where the editor's next-preset key sits in the view. */
    juce::Point<int> nextKey;

    /** The program-change parameter's identifier, or -1. */
    int program = -1;

private:
    bool opened = false;
};
} // namespace kalvex::test
