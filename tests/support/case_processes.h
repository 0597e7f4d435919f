#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumiver::test {

// The application keeps process-wide state by design (each window exists
// once, the current directory is read once), so every test case needs a
// process of its own. ctest starts one per case; a test program run whole
// (or with a filter matching several cases) starts itself once per selected
// case and reports like one run. `args` are the command line as given, gtest
// flags included. Returns the exit code when the cases ran in children;
// nothing when this process is to run its cases itself (one case, a child,
// or a listing).
std::optional<int> runCasesInOwnProcesses(const std::vector<std::string>& args);

} // namespace lumiver::test
