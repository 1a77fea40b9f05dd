#include "DirectVst3Host.h"

#include "core/KalvexProcessor.h"
#include "core/settings/Settings.h"
#include "ui/editor/KalvexEditor.h"

#include <algorithm>
#include <cstring>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter")
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace kalvex::test
{
using namespace Steinberg;

//==============================================================================
tresult PLUGIN_API SharedRunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;

    handlers.emplace_back (fd, handler);
    return kResultTrue;
}

tresult PLUGIN_API SharedRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    if (handler == nullptr)
        return kInvalidArgument;

    handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.second == handler; }),
                    handlers.end());
    return kResultTrue;
}

tresult PLUGIN_API SharedRunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval)
{
    return handler != nullptr ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API SharedRunLoop::unregisterTimer (Linux::ITimerHandler*)
{
    return kResultTrue;
}

std::set<int> SharedRunLoop::registeredFds() const
{
    std::set<int> fds;

    for (const auto& h : handlers)
        fds.insert (h.first);

    return fds;
}

void SharedRunLoop::run (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        std::vector<pollfd> polled;

        for (auto fd : registeredFds())
            if (muted.count (fd) == 0)
                polled.push_back ({ fd, POLLIN, 0 });

        if (! polled.empty() && ::poll (polled.data(), (nfds_t) polled.size(), 5) > 0)
        {
            for (const auto& p : polled)
            {
                if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;

                ++dispatches[p.fd];

                // A handler may unregister while it runs: call a copy.
                const auto current = handlers;

                for (const auto& h : current)
                    if (h.first == p.fd)
                        h.second->onFDIsSet (p.fd);
            }
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}

bool isXConnection (int fd)
{
    sockaddr_un address {};
    socklen_t length = sizeof (address);

    if (::getpeername (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0 || address.sun_family != AF_UNIX)
        return false;

    // A path, or an abstract name after a leading zero byte.
    const auto* path = address.sun_path[0] != 0 ? address.sun_path : address.sun_path + 1;
    return juce::String (path).contains (".X11-unix");
}

bool runUntil (SharedRunLoop& loop, const std::function<bool()>& condition, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs && ! condition(); waited += 50)
        loop.run (50);

    return condition();
}

juce::Point<int> nextPresetKeyInView()
{
    KalvexProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* kalvex = dynamic_cast<KalvexEditor*> (editor.get());

    if (kalvex == nullptr)
        return {};

    auto& key = kalvex->getTopBar().getNextKey();
    const auto centre = kalvex->getLocalPoint (&key, key.getLocalBounds().getCentre());
    processor.editorBeingDeleted (editor.get());
    return centre;
}

//==============================================================================
HostFrame::HostFrame (SharedRunLoop& loopToShare, int styleFlags) : loop (loopToShare)
{
    window.setBounds (100, 100, 1000, 580);
    window.addToDesktop (styleFlags);
    window.setVisible (true);
}

tresult PLUGIN_API HostFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;

    window.setSize (newSize->getWidth(), newSize->getHeight());
    return view->onSize (newSize);
}

tresult PLUGIN_API HostFrame::queryInterface (const TUID wanted, void** obj)
{
    if (FUnknownPrivate::iidEqual (wanted, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*> (&loop);
        return kResultOk;
    }

    if (FUnknownPrivate::iidEqual (wanted, IPlugFrame::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
    {
        *obj = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
tresult PLUGIN_API RecordingHandler::beginEdit (Vst::ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    calls.add ("edit " + juce::String (id) + " " + juce::String (value, 4));
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::endEdit (Vst::ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::restartComponent (int32 flags)
{
    calls.add ("restart " + juce::String (flags));
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::notifyUnitSelection (Vst::UnitID)
{
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::notifyProgramListChange (Vst::ProgramListID listId, int32 programIndex)
{
    calls.add ("program list " + juce::String (listId) + " " + juce::String (programIndex));
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::queryInterface (const TUID wanted, void** obj)
{
    if (FUnknownPrivate::iidEqual (wanted, Vst::IUnitHandler::iid))
    {
        *obj = static_cast<Vst::IUnitHandler*> (this);
        return kResultOk;
    }

    if (FUnknownPrivate::iidEqual (wanted, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
    {
        *obj = static_cast<Vst::IComponentHandler*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
Vst3Module::Vst3Module()
{
    const auto binary = juce::File (KALVEX_VST3_BINARY_DIR).getChildFile ("KALVEX EQ.so");

    if (! library.open (binary.getFullPathName()))
        return;

    using Entry = bool (*) (void*);
    using GetFactory = IPluginFactory* (PLUGIN_API*) ();

    auto entry = reinterpret_cast<Entry> (library.getFunction ("ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));

    if (entry == nullptr || getFactory == nullptr || ! entry (library.getNativeHandle()))
        return;

    pluginFactory = getFactory();
}

Vst3Module::~Vst3Module()
{
    if (pluginFactory == nullptr)
        return;

    pluginFactory->release();

    if (auto exit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
        exit();
}

//==============================================================================
DirectInstance::DirectInstance (Vst3Module& module)
{
    auto* factory = module.factory();

    if (factory == nullptr)
        return;

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;

        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
            break;
        }
    }

    if (component == nullptr || component->initialize (nullptr) != kResultOk)
        return;

    TUID controllerId;

    if (component->getControllerClassId (controllerId) != kResultOk
        || factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller == nullptr)
        return;

    controller->initialize (nullptr);

    component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
    controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }
}

DirectInstance::~DirectInstance()
{
    closeView();

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    if (componentPoint != nullptr)
        componentPoint->release();

    if (controllerPoint != nullptr)
        controllerPoint->release();

    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

bool DirectInstance::openView (HostFrame& frame)
{
    if (! isValid() || view != nullptr)
        return false;

    view = controller->createView (Vst::ViewType::kEditor);

    if (view == nullptr)
        return false;

    view->setFrame (&frame);

    ViewRect size;

    if (view->getSize (&size) == kResultOk)
        frame.window.setSize (size.getWidth(), size.getHeight());

    return view->attached (frame.window.getWindowHandle(), kPlatformTypeX11EmbedWindowID) == kResultOk;
}

void DirectInstance::setComponentHandler (RecordingHandler& handler)
{
    if (controller != nullptr)
        controller->setComponentHandler (&handler);
}

int DirectInstance::programParameterId() const
{
    if (controller == nullptr)
        return -1;

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            return (int) info.id;
    }

    return -1;
}

juce::MemoryBlock DirectInstance::componentState() const
{
    if (component == nullptr)
        return {};

    auto* stream = new MemoryStream();
    juce::MemoryBlock result;

    if (component->getState (stream) == kResultOk)
        result.append (stream->getData(), (size_t) stream->getSize());

    stream->release();
    return result;
}

bool DirectInstance::clickInView (HostFrame& frame, juce::Point<int> at)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr || view == nullptr)
        return false;

    // The plug-in's window is the one child of the host's window.
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    const auto host = (::Window) (juce::pointer_sized_uint) frame.window.getWindowHandle();
    ::Window target = 0;

    if (XQueryTree (display, host, &root, &parent, &children, &count) != 0 && count > 0)
        target = children[0];

    if (children != nullptr)
        XFree (children);

    if (target != 0)
    {
        for (auto type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = target;
            event.xbutton.root = root;
            event.xbutton.x = at.x;
            event.xbutton.y = at.y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            event.xbutton.time = CurrentTime;
            XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }

        XFlush (display);
    }

    XCloseDisplay (display);
    return target != 0;
}

void DirectInstance::closeView()
{
    if (view == nullptr)
        return;

    view->removed();
    view->setFrame (nullptr);
    view->release();
    view = nullptr;
}
//==============================================================================
EditorInHost::EditorInHost (int frameStyleFlags) : frame (loop, frameStyleFlags)
{
    velk::settings::file()->setValue (velk::settings::keys::quickStartSeen, true);
    velk::settings::file()->saveIfNeeded();
    nextKey = nextPresetKeyInView();

    if (module.factory() == nullptr || ! instance.isValid())
        return;

    instance.setComponentHandler (handler);
    program = instance.programParameterId();
    opened = instance.openView (frame);
    loop.run (500);
    handler.calls.clear();
}

EditorInHost::~EditorInHost()
{
    instance.closeView();
}
} // namespace kalvex::test
