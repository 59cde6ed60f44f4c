#pragma once

namespace sw {

// The outcome of the start-up, set once before the window exists; the window
// shows the first two in its caption.
struct StartupFlags {
    bool AdminRights = false;       // the pack was handled machine-wide
    bool MachinePackFound = false;  // no machine-wide right, but the pack is registered so
    bool StartAborted = false;      // the pack is not usable; its message was shown
};

} // namespace sw
