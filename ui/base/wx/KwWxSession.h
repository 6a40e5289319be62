#pragma once
// Ending the program when the session or a user asks it to (SIGTERM at logout, SIGHUP, Ctrl+C
// in a terminal): the request is taken on the main loop and closes the top window the way its
// close box does, so the shut-down saves settings and asks about unsaved work. A second request
// while the first is still open leaves the main loop at once.
void KwWxCloseOnTerminationSignals();
