// A request from outside to end the program: SIGTERM, as a session's logout
// or a service manager sends it, SIGHUP, as a closed terminal or a logout
// sends it, and SIGINT, Ctrl+C in the terminal that started it. It reaches
// the main thread through the event loop as a call of the installed handler,
// which closes the program the way its window's close does. Main thread only.
#pragma once

#include <functional>

// Installs the handler (replacing an earlier one) and unblocks the signals,
// so a request that arrived while a starting parent kept them blocked is
// delivered now, into the event loop.
void InstallTerminationHandler(std::function<void()> handler);
// The signals end the process again, as without a handler.
void RemoveTerminationHandler();
