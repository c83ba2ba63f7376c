// Platform layer: what differs per operating system about the process
// itself: its file names and directories, its interrupts and its console
// (unix/process.cpp, win32/process.cpp).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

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
// remove() for a UTF-8 name: 0, or the errno of the failure.
int varnRemoveFile(const char *path);
// Flushes an open file's contents to the disk: 0, or the errno of the failure.
int varnSyncFile(FILE *file);
// Calls `handler` on an interrupt: Ctrl+C or SIGTERM on Unix; Ctrl+C,
// Ctrl+Break, closing the console, logging off or shutting down on Windows,
// where it runs on a thread of the system's and the process is given a few
// seconds to end by itself. Async-signal-safe handlers only.
void varnOnInterrupt(void (*handler)());
// Attaches a Windows program (which has no console of its own) to the
// console it was started from, if any, for its Ctrl+C, and sends stdout and
// stderr there where they go nowhere yet (a redirected stream keeps its
// file or pipe, and the console's code page is UTF-8 until the program
// ends); nothing on Unix.
void varnAttachConsole();
// Where a bad option's message goes: stderr, or, on Windows when nothing
// takes stderr (no console, no redirection: a double-click), a scratch file
// for varnReportOptionError.
FILE *varnOptionErrorStream();
// After a bad option: the message's first line in the error box, with a
// pointer to --help, when it went to the scratch file; nothing otherwise.
void varnReportOptionError(FILE *stream);

// --- file names ----------------------------------------------------------------
// Every file name the program handles is UTF-8, whatever the system's code
// page: on Windows these go through the wide-character calls, so that a
// folder named with accents or in any script works as well as any other.

// Replaces argv with the program's arguments in UTF-8 (on Windows, from the
// wide command line: the C runtime's argv is in the ANSI code page, which
// loses what it cannot spell); nothing on Unix, where they are bytes already.
void varnUtf8Arguments(int *argc, char ***argv);
// fopen for a UTF-8 name.
FILE *varnOpenFile(const char *path, const char *mode);
// The current directory into out (UTF-8); 0 with errno set when it cannot be
// read or does not fit.
int varnCurrentDirectory(char *out, size_t size);
// chdir for a UTF-8 name: 0, or the errno of the failure.
int varnChangeDirectory(const char *path);
enum { PATH_MISSING = 0, PATH_FILE, PATH_DIRECTORY, PATH_OTHER };
// What is at path: PATH_MISSING (errno set), a regular file, a directory or
// something else (a device, a pipe).
int varnPathKind(const char *path);
// A path as the system's own messages spell it: on Windows with '\' for '/'.
std::string varnNativePath(const std::string &path);
// 1 where the program may live in an installed tree (bin/ beside
// share/quarrymoth/): Unix; a Windows program is unpacked from its zip.
extern const int varn_installed_tree;
// The machine's name (its host name) into out, "" when it has none.
void varnMachineName(char *out, size_t size);
// Where no session bus is running (a plain X server, ssh -X, a kiosk), keeps
// the toolkit and SDL from starting one: without this, the first look for the
// bus runs dbus-launch, which leaves a bus daemon and the accessibility bus
// behind after the program has ended. Sets NO_AT_BRIDGE=1 (GTK's
// accessibility bridge, which has nothing to talk to) and a session bus
// address that connects nowhere. Nothing where a bus is named or its socket
// is in the runtime directory, and nothing on Windows. Call before SDL or
// the toolkit start.
void varnNoBusAutolaunch();
