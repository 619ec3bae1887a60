// One desktop application per user: a lock file decides which process is the first instance, and that
// instance listens on a socket beside it for the others' messages. Both live in the user's private runtime
// directory, so only this user can reach them; the listener checks the peer's user id all the same.
//
// Messages are one line each: "wake" (show the window) and "quit" (end the program, for tools and tests;
// the program has no command-line flag for it). The listener answers "ok" to a message it accepted and
// closes the connection without a word on anything else.
#pragma once

#include "base/error.h"
#include "gui/tray/tray.h"

#include <string>
#include <string_view>

namespace korvane::gui::tray {

// Where the lock and the socket live: the runtime directory of the user's layout, or of the KORVANE_ROOT
// layout when that is set.
std::string instanceDir();

// Tries to become the first instance in dir, which must be a private directory (see EnsurePrivateDir).
// True: this process holds the lock and listens until the end of the process (or releaseInstance); messages
// that arrive before serveInstance wait for it. False: another process holds the lock.
base::Result<bool> claimInstance(const std::string& dir);

// Sends one message to the instance listening in dir and waits up to a second for its answer. While the
// first instance is still starting (no socket yet, or nobody accepting) it tries again for up to a second.
base::Error sendInstance(const std::string& dir, std::string_view message);

// Lets the listener of this process run h.Open on "wake" and h.Quit on "quit", each on a task of its own.
// Does nothing when this process is not the first instance.
void serveInstance(const Handlers& h);

// Stops listening, removes the socket and gives up the lock; waits for handlers that are running.
void releaseInstance();

}  // namespace korvane::gui::tray
