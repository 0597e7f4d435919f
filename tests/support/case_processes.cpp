/*
 * Runs the selected test cases one by one, each in a fresh copy of this program, and sums up the
 * results as one exit code. A first copy only lists the cases the filter selects; its output comes
 * back through a pipe and is parsed into full case names. Each name then becomes the filter of a
 * further copy, whose output goes straight to ours. A mark in the environment tells a copy that it
 * is one, so that it runs its case itself and starts no more.
 */
#include "support/case_processes.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumiver::test {

namespace {

// Only its presence counts, not its value. It is set between fork and exec, so this process never
// carries it on account of its own children.
constexpr const char* kChildMark = "LUMIVER_TEST_ONE_CASE";

// Runs the program again with `extra` arguments appended; its output goes
// where ours goes, or into `captured` when asked. Returns its exit status.
int runSelf(const std::vector<std::string>& args, const std::vector<std::string>& extra,
            std::string* captured) {
    // The extra arguments go last because gtest lets a later flag win: "--gtest_filter=A.b" here
    // overrides a "--gtest_filter=A.*" given by the user.
    std::vector<std::string> all = args;
    all.insert(all.end(), extra.begin(), extra.end());
    // These pointers lead into the strings of `all`, which must not change or go away before the
    // exec.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (captured && ::pipe(pipeFds) != 0)
        return -1;
    // Text still buffered here would otherwise appear after the child's output, although it was
    // printed before it.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::setenv(kChildMark, "1", 1);
        if (captured) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    // Our copy of the write end must be closed first, or the read below would never see the end of
    // the output. Reading comes before waiting, since a child facing a full pipe could not finish.
    if (captured) {
        ::close(pipeFds[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            captured->append(buffer, size_t(n));
        ::close(pipeFds[0]);
    }
    int status = 0;
    // A wait interrupted by a signal is taken up again.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child killed by a signal counts as failed as well: SIGABRT, 6, gives 134. A failed exec
    // gives 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// "Suite.\n  Case  # GetParam() = ...\n" into "Suite.Case".
std::vector<std::string> parseListing(const std::string& listing) {
    std::vector<std::string> names;
    std::string suite;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        // An unindented line sets the suite for the indented ones after it, its dot included.
        // "Sizes/Copy.  # TypeParam = int" leaves "Sizes/Copy.", and "  Works/0  # GetParam() = 5"
        // then yields "Sizes/Copy.Works/0".
        if (line[0] != ' ') {
            suite = line.substr(0, line.find_first_of(" #"));
            continue;
        }
        const size_t first = line.find_first_not_of(' ');
        names.push_back(suite + line.substr(first, line.find_first_of(" #", first) - first));
    }
    return names;
}

} // namespace

std::optional<int> runCasesInOwnProcesses(const std::vector<std::string>& args) {
    // Both flags are read from gtest, so it must have parsed the command line before this call.
    // Without the mark check every child would start children of its own.
    if (std::getenv(kChildMark) || GTEST_FLAG_GET(list_tests))
        return std::nullopt;
    // A filter without patterns names one case, as ctest gives it.
    if (GTEST_FLAG_GET(filter).find_first_of("*?:-") == std::string::npos)
        return std::nullopt;
    // The listing copy gets the user's own filter along with `args`, so only selected cases come
    // back.
    std::string listing;
    if (runSelf(args, {"--gtest_list_tests"}, &listing) != 0)
        return std::nullopt;
    const std::vector<std::string> cases = parseListing(listing);
    // Nothing is gained by a child for a single case, and with none gtest reports the empty run
    // itself.
    if (cases.size() <= 1)
        return std::nullopt;
    std::vector<std::string> failed;
    for (const std::string& name : cases) {
        // Any status but 0 is a failure: failed checks, a crash or a child that could not start.
        // The remaining cases run all the same.
        if (runSelf(args, {"--gtest_filter=" + name}, nullptr) != 0)
            failed.push_back(name);
    }
    std::printf("[==========] %zu cases, each in a process of its own\n", cases.size());
    std::printf("[  PASSED  ] %zu\n", cases.size() - failed.size());
    for (const std::string& name : failed)
        std::printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}

} // namespace lumiver::test
