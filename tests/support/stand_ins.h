// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Programs that stand in for JCS, Jazz2, wine and the desktop's opener. Each
// records how it was started, in a file of its own in a folder of records
// kept outside the folders a test watches, and the record appears whole or
// not at all, whatever PATH the test gives it. Fields are NUL-separated: the one byte no argument
// can hold.

#include <QByteArray>
#include <QList>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lumiver::test {

// What one start of a stand-in saw.
struct ProgramRun {
    QByteArray name; // the stand-in's own name
    pid_t pid = 0;
    QByteArray folder;     // its working folder, links resolved
    QByteArray winePrefix; // "(unset)" when it had none
    QList<QByteArray> arguments;
    // Windows: the whole command line the program was given, from which it
    // read its arguments (CommandLineToArgvW); empty on POSIX.
    QByteArray commandLine{};
};

// "JCS in '/games/jazz' with 'castle1.j2l'".
std::string describe(const ProgramRun& run);

// Each run described as above, in order: what a test compares when a whole
// list of starts must be exactly what it expects.
std::vector<std::string> describe(const std::vector<ProgramRun>& runs);

// Writes an executable stand-in named `name` at `path` that records into
// `records`; `afterRecord` holds what it does once its record is written:
// shell lines on POSIX; on Windows (a copy of a small Win32 program, so
// `path` names the .exe) steps one a line, "sleep MS", "mark PATH" (an empty
// file made, $$ the process id), "stdout TEXT", "stderr TEXT", "exit CODE".
// False when the program could not be written.
bool writeStandIn(const QByteArray& path, const QByteArray& name, const QByteArray& records,
                  const QByteArray& afterRecord = {});

// The file name of a program called `base` ("JCS"): itself on POSIX,
// "JCS.exe" on Windows.
QByteArray programFile(const QByteArray& base);

// Writes `content` to `path` with exactly `mode` (a program file, a level a
// stand-in is started on); false when it could not.
bool writeFile(const QByteArray& path, const QByteArray& content, mode_t mode);

// `path` with every link resolved, as a stand-in's working folder is recorded;
// empty when it does not resolve.
QByteArray realPath(const QByteArray& path);

// The starts recorded in `records` since the last call, oldest first; their
// records are removed.
std::vector<ProgramRun> takeRuns(const QByteArray& records);

// The starts recorded in `records` (taken as takeRuns does) once the first
// has come, waiting for it up to `boundMs`; empty when none came.
std::vector<ProgramRun> firstRuns(const QByteArray& records, int boundMs);

} // namespace lumiver::test
