// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmark driver's parts share: the table, the alternating
// measurement, medians, and running child programs.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clock.h"

namespace lumiver::bench {

// One line of the table. The ratio is Lumiver's cost over the floor's (time
// over time, memory over memory, and for rates the floor's rate over
// Lumiver's), so higher is worse everywhere; a row whose note says otherwise
// compares Lumiver with itself.
struct Row {
    std::string figure;
    std::string lumiver;
    std::string floor;
    std::optional<double> ratio;
    std::string target;
    enum class Verdict { Met, Missed, Shown, NotBuilt } verdict = Verdict::Shown;
    std::string note;
};

class Report {
public:
    void add(Row row);
    // Notes the last row added.
    void lastNote(const std::string& note) { rows_.back().note = note; }
    // A row for a figure whose feature is not in the program yet.
    void notBuilt(const std::string& figure, const std::string& target);
    void print() const;
    bool allMet() const;

private:
    std::vector<Row> rows_;
};

// Whether `value` is within `limit`, as a verdict.
Row::Verdict atMost(double value, double limit);

std::string formatTime(double ns);
std::string formatRate(double perSecond);
std::string formatMiB(double kib);
std::string formatCount(double n);

double median(std::vector<double> samples);

// Both sides of a figure, sampled in turn in one run: `rounds` samples each,
// with the side that goes first swapped every round, so that drift in the
// machine's speed reaches both alike.
struct Paired {
    std::vector<double> lumiver, floor;
    double lumiverMedian() const { return median(lumiver); }
    double floorMedian() const { return median(floor); }
};
Paired alternate(int rounds, const std::function<double()>& lumiver,
                 const std::function<double()>& floor);
// Whether alternate() prints every sample on stderr (--samples).
bool& showSamples();

// Runs a program (argv[0] is a path or a name on PATH) with extra
// "NAME=value" variables and a working folder (empty: ours); returns its
// exit status and everything it printed on stdout. Its stderr goes to
// `errorLog` (appended) when given.
struct ChildRun {
    int status = -1;
    std::string out;
};
ChildRun runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                  const std::string& cwd = {}, const std::string& errorLog = {});

// "key value" lines, as the child programs print them.
std::map<std::string, std::string> keyValues(const std::string& text);

// Where the driver's programs and scratch files are.
struct Context {
    std::string binDir;   // the bench programs
    std::string workDir;  // scratch files, removed at the end
    std::string errorLog; // what the children and Qt said (build-bench/bench/bench.log)
    // Large folders: on tmpfs (/dev/shm) where there is one, else in workDir;
    // removed at the end.
    std::string largeDir;
    // The driver's own main window, described (form_description.h), for the
    // floors built in plain Qt beside it.
    std::string formDescription;
    bool quick = false; // fewer rounds, for trying the driver out
};

// Files and folders.
void writeFile(const std::string& path, const std::string& content, int mode = 0644);
void makeFolder(const std::string& path);
void removeTree(const std::string& path);
// A folder for large scratch folders: under /dev/shm when that is a tmpfs
// we may write, else `fallback`.
std::string tmpfsFolder(const std::string& fallback);

} // namespace lumiver::bench
