// Platform layer: what differs per operating system about the process
// itself: its file names and directories, its interrupts and its console
// (unix/process.cpp, win32/process.cpp).
#pragma once

#include <cstddef>
#include <cstdio>

// 1 for a character that ends a path component: '/' (on Windows '\\' too).
int varnIsPathSeparator(char c);
// 1 for a path that does not depend on the current directory: "/x" (on
// Windows also "C:\x", "C:/x" and "\\server\share").
int varnPathIsAbsolute(const char *path);
// Makes one directory, not its parents: 0, or the errno of the failure
// (EEXIST when something of that name is there already).
int varnMakeDirectory(const char *path);
// Puts the finished file `from` in the place of `to` in one step (over a
// file already there): a reader finds the old file or the new one, never a
// part. 0, or the errno of the failure (`from` is left as it was).
int varnReplaceFile(const char *from, const char *to);
// Flushes an open file's contents to the disk: 0, or the errno of the failure.
int varnSyncFile(FILE *file);
// Calls `handler` on an interrupt: Ctrl+C or SIGTERM on Unix; Ctrl+C,
// Ctrl+Break, closing the console, logging off or shutting down on Windows,
// where it runs on a thread of the system's and the process is given a few
// seconds to end by itself. Async-signal-safe handlers only.
void varnOnInterrupt(void (*handler)());
// The machine's name (its host name) into out, "" when it has none.
void varnMachineName(char *out, size_t size);
// Sends stdout and stderr to the console the program was started from, where
// they go nowhere yet (a Windows program without a console of its own);
// nothing where they already lead somewhere.
void varnAttachConsole();
// Where no session bus is running (a plain X server, ssh -X, a kiosk), keeps
// the toolkit and SDL from starting one: without this, the first look for the
// bus runs dbus-launch, which leaves a bus daemon and the accessibility bus
// behind after the program has ended. Sets NO_AT_BRIDGE=1 (GTK's
// accessibility bridge, which has nothing to talk to) and a session bus
// address that connects nowhere. Nothing where a bus is named or its socket
// is in the runtime directory, and nothing on Windows. Call before SDL or
// the toolkit start.
void varnNoBusAutolaunch();
