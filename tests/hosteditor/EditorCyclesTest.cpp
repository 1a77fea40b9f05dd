// The editor opened and closed again and again in a host like a GTK one, whose X error
// handler ends the program on any X error (GTK's does, whichever X connection the error
// came from). The handler is installed before the plug-in is loaded; a window manager
// of the test's own keeps creating, focusing and destroying windows meanwhile, the
// host sends the plug-in's window the XEmbed focus messages a GTK socket sends, and the
// pointer and keys are real input (XTEST). Every close meets the editor in another
// state: focused, reopened at once, a menu open, the preset browser open, the SAVE AS
// card open while typing, a knob being dragged. No X error may be raised on the
// plug-in's connection at all, and nothing may be left behind.

#include "DirectVst3Host.h"

#include "core/KalvexProcessor.h"
#include "core/settings/Settings.h"
#include "ui/editor/KalvexEditor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace kalvex::test;

namespace
{
/** Where the test's own messages go while stderr is captured. */
std::atomic<int> testStderr { 2 };

/** GTK's X error handler, as far as a host is concerned: any X error ends the program. */
int endTheHost (Display*, XErrorEvent* event)
{
    dprintf (testStderr, "The host's X error handler was reached: error %d, request %d.%d, resource 0x%lx\n",
             (int) event->error_code, (int) event->request_code, (int) event->minor_code,
             (unsigned long) event->resourceid);
    _exit (3);
}

/** Installs the host's fatal X error handler, and interns the atoms a desktop with a
    window manager has (Xvfb alone lacks some that JUCE only looks up). */
void becomeAGtkHost()
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                            "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_STATE_FULLSCREEN", "_MOTIF_WM_HINTS", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                            "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_PING", "WM_STATE",
                            "WM_CHANGE_STATE", "_NET_WORKAREA" })
            XInternAtom (display, name, False);

        XCloseDisplay (display);
    }

    XSetErrorHandler (endTheHost);
}

/** What this process writes to stderr while it lives, kept in a file (the plug-in's JUCE
    notes every X error it keeps from the host's handler there). */
class CapturedStderr
{
public:
    CapturedStderr()
    {
        std::fflush (stderr);
        saved = dup (2);
        testStderr = saved;
        file = juce::File::createTempFile ("stderr");
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2 (fd, 2);
        ::close (fd);
    }

    ~CapturedStderr()
    {
        restore();
        file.deleteFile();
    }

    /** Puts stderr back; returns what was written meanwhile. */
    juce::String restore()
    {
        if (saved >= 0)
        {
            std::fflush (stderr);
            dup2 (saved, 2);
            testStderr = 2;
            ::close (saved);
            saved = -1;
        }

        return file.loadFileAsString();
    }

private:
    int saved = -1;
    juce::File file;
};

/** A window manager that never rests: on its own connection it keeps making a framed
    window, giving the child the input focus and destroying the frame, as window
    managers do with their frames and hosts with their windows. */
class FocusThief
{
public:
    FocusThief() : thread ([this] { run(); }) {}

    ~FocusThief()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        const auto root = DefaultRootWindow (display);

        while (! stop)
        {
            const auto frame = XCreateSimpleWindow (display, root, 1200, 700, 80, 60, 0, 0, 0);
            const auto child = XCreateSimpleWindow (display, frame, 2, 20, 60, 30, 0, 0, 0);
            XMapWindow (display, child);
            XMapWindow (display, frame);
            XSync (display, False);
            XSetInputFocus (display, child, RevertToParent, CurrentTime);
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::microseconds (1500));
            XDestroyWindow (display, frame);
            XSync (display, False);
        }

        XCloseDisplay (display);
    }

    std::atomic<bool> stop { false };
    std::thread thread;
};

/** Real input through XTEST, and the XEmbed messages a GTK socket sends its client. */
class Input
{
public:
    Input() : display (XOpenDisplay (nullptr)) {}
    ~Input() { if (display != nullptr) XCloseDisplay (display); }

    bool isValid() const
    {
        int event, error, major, minor;
        return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
    }

    void moveTo (juce::Point<int> p) { XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime); XFlush (display); }
    void press() { XTestFakeButtonEvent (display, 1, True, CurrentTime); XFlush (display); }
    void release() { XTestFakeButtonEvent (display, 1, False, CurrentTime); XFlush (display); }
    void click (juce::Point<int> p) { moveTo (p); press(); release(); }

    void key (KeySym symbol, bool down)
    {
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, symbol), down ? True : False, CurrentTime);
        XFlush (display);
    }

    /** Sends an XEmbed message (focus in 4, focus out 5, window activate 1) to a window. */
    void xembed (::Window target, long message)
    {
        if (target == 0)
            return;

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom (display, "_XEMBED", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = message;
        XSendEvent (display, target, False, NoEventMask, &event);
        XFlush (display);
    }

    /** The plug-in's window: the one child of the host's window (0 when there is none). */
    ::Window viewWindow (HostFrame& frame) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        ::Window found = 0;

        if (XQueryTree (display, hostWindow (frame), &root, &parent, &children, &count) != 0 && count > 0)
            found = children[0];

        if (children != nullptr)
            XFree (children);

        return found;
    }

    /** A point of the view (its own pixels) on the screen. */
    juce::Point<int> onScreen (HostFrame& frame, juce::Point<int> p) const
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, hostWindow (frame), DefaultRootWindow (display), p.x, p.y, &x, &y, &child);
        return { x, y };
    }

    /** Every window on the screen. */
    int countWindows() const { return countBelow (DefaultRootWindow (display)); }

    Display* const display;

private:
    static ::Window hostWindow (HostFrame& frame)
    {
        return (::Window) (juce::pointer_sized_uint) frame.window.getWindowHandle();
    }

    int countBelow (::Window w) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        int total = 0;

        if (XQueryTree (display, w, &root, &parent, &children, &count) != 0)
            for (unsigned int i = 0; i < count; ++i)
                total += 1 + countBelow (children[i]);

        if (children != nullptr)
            XFree (children);

        return total;
    }
};

/** Where the editor's parts sit in a view at 100 %. */
struct ViewPoints
{
    juce::Point<int> menuKey, saveAsKey, presetName, nextKey, knob, empty;
};

ViewPoints pointsInView()
{
    KalvexProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* kalvex = dynamic_cast<KalvexEditor*> (editor.get());
    ViewPoints points;

    if (kalvex != nullptr)
    {
        const auto centre = [&] (juce::Component& c) { return kalvex->getLocalPoint (&c, c.getLocalBounds().getCentre()); };
        auto& bar = kalvex->getTopBar();
        points.menuKey = centre (bar.getMenuKey());
        points.saveAsKey = centre (bar.getSaveAsKey());
        points.nextKey = centre (bar.getNextKey());
        points.presetName = (centre (bar.getPrevKey()) + points.nextKey) / 2;

        if (auto* knob = kalvex->getPanel().findControl ("inTrim"))
            points.knob = centre (*knob);

        points.empty = { 500, 530 };
    }

    processor.editorBeingDeleted (editor.get());
    return points;
}

/** What the process holds. */
struct Figures
{
    int windows = 0, threads = 0, files = 0;
    double rssMb = 0;

    juce::String toString() const
    {
        return juce::String (windows) + " X windows, " + juce::String (threads) + " threads, " + juce::String (files)
             + " open files, " + juce::String (rssMb, 1) + " MB resident";
    }
};

Figures figuresNow (const Input& input)
{
    Figures f;
    f.windows = input.countWindows();
    f.threads = juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    f.files = juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories);

    long pages = 0, resident = 0;

    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;

        std::fclose (statm);
    }

    f.rssMb = (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    return f;
}

/** How the editor is left when its view is closed. */
enum class Moment { focused, reopenedAtOnce, menuOpen, browserOpen, typing, dragging, focusElsewhere };
constexpr Moment moments[] = { Moment::focused, Moment::reopenedAtOnce, Moment::menuOpen, Moment::browserOpen,
                               Moment::typing, Moment::dragging, Moment::focusElsewhere };

/** One cycle: opens the view, brings the editor to the moment, closes the view. Returns
    the input still held (the button or key is released after the close). */
void cycle (DirectInstance& instance, HostFrame& frame, SharedRunLoop& loop, Input& input, const ViewPoints& at, Moment moment)
{
    ASSERT_TRUE (instance.openView (frame));
    loop.run (60);

    const auto view = input.viewWindow (frame);
    const auto screen = [&] (juce::Point<int> p) { return input.onScreen (frame, p); };

    // The host's window is activated and the focus goes in and out of the view a few
    // times (a GTK socket tells its client with XEmbed messages), then a click.
    input.xembed (view, 1);

    for (int i = 0; i < 6; ++i)
    {
        input.xembed (view, i % 2 == 0 ? 4 : 5);
        loop.run (3);
    }

    input.click (screen (at.empty));
    loop.run (30);

    switch (moment)
    {
        case Moment::focused:
            break;

        case Moment::reopenedAtOnce:
            instance.closeView();
            ASSERT_TRUE (instance.openView (frame));
            input.xembed (input.viewWindow (frame), 4);
            break;

        case Moment::menuOpen:
            input.click (screen (at.menuKey));
            loop.run (120);
            break;

        case Moment::browserOpen:
            input.click (screen (at.presetName));
            loop.run (120);
            break;

        case Moment::typing:
            input.click (screen (at.saveAsKey));
            loop.run (120);

            for (KeySym symbol : { (KeySym) XK_a, (KeySym) XK_b, (KeySym) XK_c })
            {
                input.key (symbol, true);
                input.key (symbol, false);
                loop.run (5);
            }

            input.key ((KeySym) XK_d, true);
            break;

        case Moment::dragging:
            input.moveTo (screen (at.knob));
            input.press();
            loop.run (20);

            for (int step = 1; step <= 5; ++step)
            {
                input.moveTo (screen (at.knob.translated (0, -8 * step)));
                loop.run (5);
            }
            break;

        case Moment::focusElsewhere:
            input.xembed (view, 5);
            input.xembed (view, 2);
            loop.run (20);
            break;
    }

    input.xembed (input.viewWindow (frame), 5);
    instance.closeView();

    // The input still held goes on after the window has gone.
    if (moment == Moment::typing)
        input.key ((KeySym) XK_d, false);

    if (moment == Moment::dragging)
        input.release();

    loop.run (moment == Moment::reopenedAtOnce ? 0 : 20);
}

/** The X errors the plug-in's JUCE noted (it keeps them from the host's handler). */
juce::StringArray xErrorsIn (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    juce::StringArray errors;

    for (auto& line : lines)
        if (line.contains ("X error"))
            errors.add (line);

    return errors;
}

class EditorCycles : public testing::Test
{
protected:
    void SetUp() override
    {
        // Before JUCE opens its own connection (it looks some atoms up only once).
        becomeAGtkHost();

        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";

        if (! input.isValid())
            GTEST_SKIP() << "no XTEST on this display";
        points = pointsInView();
        ASSERT_NE (points.knob, juce::Point<int>());

        // The plug-in reads the settings from disk: without this its first editor greets
        // with the quick start, which covers the keys the cycles click.
        velk::settings::file()->setValue (velk::settings::keys::quickStartSeen, true);
        velk::settings::file()->saveIfNeeded();
    }

    Input input;
    ViewPoints points;
};
} // namespace

TEST_F (EditorCycles, AHundredOpenAndCloseCyclesRaiseNoXError)
{
    Vst3Module module;
    ASSERT_NE (module.factory(), nullptr);

    SharedRunLoop loop;
    HostFrame frame (loop);
    DirectInstance instance (module);
    ASSERT_TRUE (instance.isValid());
    loop.run (100);

    CapturedStderr captured;
    {
        FocusThief thief;

        for (int i = 0; i < 100 && ! HasFatalFailure(); ++i)
            cycle (instance, frame, loop, input, points, moments[(size_t) i % std::size (moments)]);
    }

    loop.run (200);
    const auto errors = xErrorsIn (captured.restore());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (EditorCycles, ClosingOneOfTwoEditorsLeavesTheOtherWorking)
{
    Vst3Module module;
    ASSERT_NE (module.factory(), nullptr);

    SharedRunLoop loop;
    HostFrame firstFrame (loop), secondFrame (loop);
    secondFrame.window.setTopLeftPosition (100, 700);
    DirectInstance first (module), second (module);
    RecordingHandler handler;
    ASSERT_TRUE (first.isValid() && second.isValid());
    second.setComponentHandler (handler);
    const auto program = second.programParameterId();
    ASSERT_GE (program, 0);

    CapturedStderr captured;
    ASSERT_TRUE (second.openView (secondFrame));
    loop.run (300);

    {
        FocusThief thief;

        for (int i = 0; i < 28 && ! HasFatalFailure(); ++i)
            cycle (first, firstFrame, loop, input, points, moments[(size_t) i % std::size (moments)]);
    }

    // The other editor still answers: a click on its next-preset key loads a program,
    // which the host hears of.
    loop.run (300);
    handler.calls.clear();
    input.click (input.onScreen (secondFrame, points.nextKey));
    const auto edit = "edit " + juce::String (program) + " ";
    EXPECT_TRUE (runUntil (loop, [&] { return handler.calls.joinIntoString ("\n").contains (edit); }, 2000))
        << "the remaining editor did not answer a click: " << handler.calls.joinIntoString ("\n");

    second.closeView();
    loop.run (100);
    const auto errors = xErrorsIn (captured.restore());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (EditorCycles, FiftyCyclesLeaveWindowsThreadsAndFilesAsTheyWere)
{
    Vst3Module module;
    ASSERT_NE (module.factory(), nullptr);

    SharedRunLoop loop;
    HostFrame frame (loop);
    DirectInstance instance (module);
    ASSERT_TRUE (instance.isValid());

    // The first editors start what lives as long as the plug-in (the update check's
    // worker, caches of art and fonts).
    for (int i = 0; i < 3; ++i)
        cycle (instance, frame, loop, input, points, moments[i]);

    loop.run (500);
    const auto before = figuresNow (input);

    for (int i = 0; i < 50 && ! HasFatalFailure(); ++i)
        cycle (instance, frame, loop, input, points, moments[(size_t) i % std::size (moments)]);

    loop.run (500);
    const auto after = figuresNow (input);

    std::printf ("before 50 cycles: %s\nafter 50 cycles:  %s\n", before.toString().toRawUTF8(), after.toString().toRawUTF8());
    RecordProperty ("before", before.toString().toStdString());
    RecordProperty ("after", after.toString().toStdString());

    EXPECT_EQ (after.windows, before.windows) << "X windows left behind";
    EXPECT_EQ (after.threads, before.threads) << "threads left behind";
    EXPECT_EQ (after.files, before.files) << "files left open";
    EXPECT_LT (after.rssMb - before.rssMb, 24.0) << "memory grew over 50 cycles";
}
