// SPDX-License-Identifier: GPL-3.0-or-later
// Copying: services().copyFile against cp on the same file, in the same
// folder, with the source in the page cache; and a sparse file that must copy
// at once and stay sparse.
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "benches.h"
#include "platform/system/error.h"
#include "platform/toolkit/services.h"

namespace lumiver::bench {

namespace {

// Writes a 1 GiB file of pseudo-random bytes and a 3 GiB file that is mostly holes, then has each
// copied in alternating rounds by the program and by a cp child process. A round deletes the copy
// and flushes the file system after its clock has stopped, so the next round does not pay for it.
// Results go to the report as medians with their ratio. An Error thrown by a copy becomes a missed
// row. One generator state runs through all the writing, and both files live in a folder that is
// removed at the end.
constexpr off_t kMiB = off_t(1) << 20;
constexpr off_t kGiB = off_t(1) << 30;

QString qpath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Bytes that no file system can compress or deduplicate away.
void fill(std::vector<char>& buffer, std::uint64_t& state) {
    // A xorshift step makes eight bytes at a time. The state must not be zero, since zero would
    // stay zero; it is kept by the caller, so successive blocks differ. Up to seven bytes at the
    // end of a buffer whose size is no multiple of eight would stay as they were.
    for (std::size_t i = 0; i + 8 <= buffer.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(buffer.data() + i, &state, 8);
    }
}

void writeAt(int fd, off_t offset, off_t length, std::uint64_t& state) {
    // Works in pieces of 4 MiB, so 1 GiB takes 256 writes and memory use stays flat. The last
    // piece is cut to what is left: a 1 MiB region fills the whole buffer but writes its first
    // quarter.
    std::vector<char> buffer(static_cast<std::size_t>(4 * kMiB));
    while (length > 0) {
        fill(buffer, state);
        const std::size_t n = std::size_t(std::min<off_t>(length, off_t(buffer.size())));
        // A short write counts as a failure too, so the file never has a gap where data was meant
        // to be.
        if (::pwrite(fd, buffer.data(), n, offset) != ssize_t(n))
            throw std::runtime_error(std::string("cannot write the test file: ") +
                                     std::strerror(errno));
        offset += off_t(n);
        length -= off_t(n);
    }
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("no copy at " + path);
    return st;
}

// Writes out what the last copy left dirty and removes it, so that every
// copy starts from the same state.
void settle(const std::string& dir, const std::string& copy) {
    ::unlink(copy.c_str());
    // syncfs flushes the whole file system that holds the descriptor, and the folder's will do
    // because the copy itself is already gone. When the folder cannot be opened the flush is
    // skipped without an error.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

double timeLumiverCopy(const std::string& from, const std::string& to) {
    const std::int64_t start = nowNs();
    services().copyFile(qpath(from), qpath(to));
    return double(nowNs() - start);
}

double timeCp(const std::string& from, const std::string& to) {
    // The span covers starting cp and waiting for it to end, which is part of the floor's cost.
    // The exit status is looked at after the clock has been read.
    const std::int64_t start = nowNs();
    const ChildRun run = runChild({"cp", from, to});
    const double ns = double(nowNs() - start);
    if (run.status != 0)
        throw std::runtime_error("cp failed");
    return ns;
}

} // namespace

void benchCopy(Report& report, const Context& ctx) {
    const char* kBig = "copy a 1 GiB file (vs cp)";
    const char* kSparse = "copy a 3 GiB sparse file (vs cp)";
    const std::string dir = ctx.workDir + "/copy";
    makeFolder(dir);
    const std::string big = dir + "/big.dat", bigCopy = dir + "/big-copy.dat";
    // Any seed but zero will do. A fixed one gives the same bytes in every run.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    {
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + big);
        writeAt(fd, 0, kGiB, state);
        ::close(fd);
    }
    // There is no copy to remove yet; this call is here to write out the source's own gigabyte
    // before timing starts. Flushing leaves its pages in the cache.
    settle(dir, bigCopy);

    try {
        auto lumiver = [&] {
            const double ns = timeLumiverCopy(big, bigCopy);
            // Checked after the time is taken, so the check costs the figure nothing. A wrong
            // length is thrown as a std::runtime_error, which the handler below does not turn into
            // a row: it leaves benchCopy.
            if (statOf(bigCopy).st_size != kGiB)
                throw std::runtime_error("the copy has another length");
            settle(dir, bigCopy);
            return ns;
        };
        auto floor = [&] {
            const double ns = timeCp(big, bigCopy);
            settle(dir, bigCopy);
            return ns;
        };
        // One round whose times are thrown away, so that first-use costs stay out of the medians.
        alternate(1, lumiver, floor);
        const Paired p = alternate(ctx.quick ? 2 : 7, lumiver, floor);
        const double l = p.lumiverMedian(), f = p.floorMedian();
        // The ratio decides here, not the time: 615 ms against 600 ms gives 1.025 and meets the
        // target.
        report.add({kBig, formatTime(l), formatTime(f), l / f, "<= 1.05", atMost(l / f, 1.05),
                    "services().copyFile, median of " + std::to_string(p.lumiver.size()) +
                        " copies each, same folder, source in the page cache"});
    } catch (const Error& e) {
        report.add({kBig, "failed", {}, {}, "<= 1.05", Row::Verdict::Missed, e.what()});
    }
    ::unlink(big.c_str());

    // Three data regions of 1 MiB in 3 GiB of holes.
    const std::string sparse = dir + "/sparse.dat", sparseCopy = dir + "/sparse-copy.dat";
    // The first region starts at offset 0 and the last ends exactly at 3 GiB, so both edges of the
    // file hold data, with the two holes between the regions.
    const off_t regions[] = {0, 3 * kGiB / 2, 3 * kGiB - kMiB};
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Growing an empty file with ftruncate sets its length without writing data; the ranges
        // not written afterwards remain holes.
        if (fd < 0 || ::ftruncate(fd, 3 * kGiB) != 0)
            throw std::runtime_error("cannot create " + sparse);
        for (off_t at : regions)
            writeAt(fd, at, kMiB, state);
        ::close(fd);
    }
    // Flushed before st_blocks is read, because a file system that allocates late may settle the
    // block count at write-out.
    settle(dir, sparseCopy);
    // st_blocks counts units of 512 bytes, whatever the file system's block size.
    const double sourceAllocated = double(statOf(sparse).st_blocks) * 512;
    try {
        double allocated = 0;
        bool same = true;
        auto lumiver = [&] {
            const double ns = timeLumiverCopy(sparse, sparseCopy);
            const struct stat st = statOf(sparseCopy);
            // Keeps the largest allocation of all rounds, the warm-up included, so one dense copy
            // is enough to miss the target. In the same way, once the flag below is false it stays
            // false.
            allocated = std::max(allocated, double(st.st_blocks) * 512);
            same = same && st.st_size == 3 * kGiB;
            // The data regions arrived.
            const int a = ::open(sparse.c_str(), O_RDONLY | O_CLOEXEC);
            const int b = ::open(sparseCopy.c_str(), O_RDONLY | O_CLOEXEC);
            // The opens need no check of their own: pread on a failed descriptor returns -1, which
            // counts as a difference. The holes are not compared.
            std::vector<char> x(static_cast<std::size_t>(kMiB)), y(x.size());
            for (off_t at : regions)
                same = same && ::pread(a, x.data(), x.size(), at) == ssize_t(x.size()) &&
                       ::pread(b, y.data(), y.size(), at) == ssize_t(y.size()) && x == y;
            ::close(a);
            ::close(b);
            settle(dir, sparseCopy);
            return ns;
        };
        auto floor = [&] {
            const double ns = timeCp(sparse, sparseCopy);
            settle(dir, sparseCopy);
            return ns;
        };
        alternate(1, lumiver, floor);
        const Paired p = alternate(ctx.quick ? 2 : 7, lumiver, floor);
        const double l = p.lumiverMedian(), f = p.floorMedian();
        // Sparse: no more than a megabyte of blocks beyond the source's own.
        const bool stayedSparse = allocated <= sourceAllocated + double(kMiB);
        // The time limit is absolute, 0.25e9 ns; the ratio to cp is shown but does not decide.
        // With 3 MiB allocated in the source, the copy may take up to 4 MiB, where a dense one
        // would need about 3072.
        const bool met = l < 0.25e9 && stayedSparse && same;
        char target[64];
        std::snprintf(target, sizeof target, "< 250 ms, sparse (%s allocated)",
                      formatMiB(allocated / 1024).c_str());
        report.add({kSparse, formatTime(l), formatTime(f), l / f, target,
                    met ? Row::Verdict::Met : Row::Verdict::Missed,
                    same ? std::string() : "the copy's contents differ from the source's"});
    } catch (const Error& e) {
        report.add({kSparse, "failed", {}, {}, "< 250 ms, sparse", Row::Verdict::Missed, e.what()});
    }
    removeTree(dir);
}

} // namespace lumiver::bench
