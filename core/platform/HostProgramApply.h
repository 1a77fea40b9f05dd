#pragma once

namespace vindral
{
/** Whether the calling thread is carrying out a program the host chose itself
    (through its program-change parameter).

    The values such a program brings are not the user's edits: the VST3 wrapper asks
    this so that it takes them into its controller and tells the host to read them
    again (a parameter values restart) instead of reporting each one as an edit. An
    edit the wrapper reports from the plug-in's own message thread reaches a host
    that runs elsewhere late, possibly after that host has restored a state, and
    would then move the restored parameters to the program's values.

    Any thread may ask; it is true only on the message thread, while the platform
    applies such a program.
*/
bool isApplyingHostProgram() noexcept;
} // namespace vindral
