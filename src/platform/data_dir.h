// Platform layer: where the show's data/ folder lives.
//
// The program reads its files by relative names ("data/soundtrack.ogg"), so
// that its messages name them the way they appear in any tree; before
// anything is read, varnEnterDataHome makes the directory that holds data/
// (the "data home") the current directory. The data home is looked for, in
// this order, relative to the directory of the executable:
//   ./                   the build tree: data/ is generated next to the program
//   ../share/quarrymoth/ an installed tree (bin/quarrymoth beside
//                        share/quarrymoth/data/), wherever it was moved
// Only a directory named data counts; a file of that name is passed over.
//
// The readers of data files open them through varnOpenDataFile, so that a
// directory, a device or anything else standing where a file belongs reads as
// a missing file ("%s not found") instead of failing later with a misleading
// reason.
#pragma once

#include <cstdio>
#include <string>

// The data home of an executable living in exe_dir (with or without the final
// '/'): the first candidate above holding a data/ directory, as a path ending
// in '/' ("../" is resolved by dropping exe_dir's last component); "" when no
// candidate holds one.
std::string varnFindDataHome(const char *exe_dir);

// Enters the data home of an executable living in exe_dir, or ends the program
// through varnFatal with "data/ not found: looked in <first>/data and
// <second>/data" (or "cannot enter <home>: <reason>").
void varnEnterDataHomeOf(const char *exe_dir);

// varnEnterDataHomeOf for the running executable (its directory as SDL sees
// it, symbolic links resolved); the current directory when SDL cannot tell.
void varnEnterDataHome();

// Opens a data file for binary reading: null when it is missing, unreadable or
// not a regular file.
FILE *varnOpenDataFile(const char *path);
