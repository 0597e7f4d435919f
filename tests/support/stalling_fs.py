#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A file system that serves a backing folder as it is, and whose calls stop
answering on command: a share or a disk that went to sleep, for the tests.

    stalling_fs.py BACKING CONTROL MOUNTPOINT

CONTROL is a folder outside the mount. While the file CONTROL/stall holds a
line "CALL PREFIX [SKIP]", every CALL (getattr, opendir, readdir, open,
read, ...) on a path that begins with PREFIX waits until that line is gone,
but for the first SKIP such calls, which pass. The server counts the calls
waiting now in CONTROL/stalled, and writes CONTROL/ready once it serves. It
runs in the foreground until unmounted, and unmounts itself once the test
that started it has gone: a stall must never outlive its test. No call is
held longer than a few minutes either.
"""

import errno
import os
import subprocess
import sys
import threading
import time

import fuse

fuse.fuse_python_api = (0, 2)

backing = control = None
counter_lock = threading.Lock()
waiting = 0
# How many calls each rule has let pass.
passed = {}
# How many calls each rule has let pass.
passed = {}


def stall_rules():
    try:
        with open(os.path.join(control, "stall")) as rules:
            return [line.split() for line in rules.read().splitlines() if line.strip()]
    except OSError:
        return []


def write_count():
    tmp = os.path.join(control, ".stalled")
    with open(tmp, "w") as out:
        out.write(str(waiting))
    os.replace(tmp, os.path.join(control, "stalled"))


def matching(call, path):
    for rule in stall_rules():
        if rule[0] == call and path.startswith(rule[1] if len(rule) > 1 else "/"):
            return " ".join(rule)
    return None


def matches(call, path):
    return matching(call, path) is not None


# The longest a call is held, as a bound against a test that never releases.
LONGEST_HOLD = 180


def checkpoint(call, path):
    """Waits here while a rule stalls this call."""
    global waiting
    rule = matching(call, path)
    if rule is None:
        return
    skip = int(rule.split()[2]) if len(rule.split()) > 2 else 0
    with counter_lock:
        if passed.get(rule, 0) < skip:
            passed[rule] = passed.get(rule, 0) + 1
            return
        waiting += 1
        write_count()
    try:
        held_until = time.monotonic() + LONGEST_HOLD
        while matches(call, path) and time.monotonic() < held_until:
            time.sleep(0.01)
    finally:
        with counter_lock:
            waiting -= 1
            write_count()


def real(path):
    return backing + path


def answered(call):
    """Runs the call after its checkpoint; an OSError becomes its errno."""

    def wrap(method):
        def inner(self, path, *args):
            checkpoint(call, path)
            try:
                return method(self, path, *args)
            except OSError as e:
                return -e.errno

        return inner

    return wrap


class File(object):
    def __init__(self, path, flags, *mode):
        checkpoint("open", path)
        self.path = path
        self.fd = os.open(real(path), flags, *mode)

    def read(self, length, offset):
        checkpoint("read", self.path)
        return os.pread(self.fd, length, offset)

    def write(self, data, offset):
        checkpoint("write", self.path)
        return os.pwrite(self.fd, data, offset)

    def fgetattr(self):
        checkpoint("getattr", self.path)
        return os.fstat(self.fd)

    def ftruncate(self, length):
        os.ftruncate(self.fd, length)

    def flush(self):
        return 0

    def fsync(self, datasync):
        os.fsync(self.fd)

    def release(self, flags):
        os.close(self.fd)


class StallingFs(fuse.Fuse):
    @answered("getattr")
    def getattr(self, path):
        return os.lstat(real(path))

    @answered("opendir")
    def opendir(self, path):
        if not os.path.isdir(real(path)):
            return -errno.ENOTDIR
        return 0

    def readdir(self, path, offset):
        checkpoint("readdir", path)
        for name in [".", ".."] + os.listdir(real(path)):
            yield fuse.Direntry(name)

    @answered("readlink")
    def readlink(self, path):
        return os.readlink(real(path))

    @answered("unlink")
    def unlink(self, path):
        os.unlink(real(path))

    @answered("rmdir")
    def rmdir(self, path):
        os.rmdir(real(path))

    @answered("mkdir")
    def mkdir(self, path, mode):
        os.mkdir(real(path), mode)

    @answered("mknod")
    def mknod(self, path, mode, dev):
        os.mknod(real(path), mode, dev)

    def symlink(self, target, path):
        checkpoint("symlink", path)
        try:
            os.symlink(target, real(path))
        except OSError as e:
            return -e.errno

    @answered("rename")
    def rename(self, path, to):
        os.rename(real(path), real(to))

    @answered("link")
    def link(self, path, to):
        os.link(real(path), real(to))

    @answered("chmod")
    def chmod(self, path, mode):
        os.chmod(real(path), mode)

    @answered("chown")
    def chown(self, path, uid, gid):
        os.lchown(real(path), uid, gid)

    @answered("truncate")
    def truncate(self, path, length):
        os.truncate(real(path), length)

    @answered("utimens")
    def utimens(self, path, accessed, modified):
        os.utime(real(path), ns=(accessed.tv_sec * 10**9 + accessed.tv_nsec,
                                  modified.tv_sec * 10**9 + modified.tv_nsec))

    @answered("access")
    def access(self, path, mode):
        if not os.access(real(path), mode):
            return -errno.EACCES

    def statfs(self):
        return os.statvfs(backing)

    def fsinit(self):
        with open(os.path.join(control, "ready"), "w") as ready:
            ready.write("serving\n")


def ending(pid):
    """Whether the process has ended or is ending: a killed process whose
    thread is held here cannot go before the call is let go, and its first
    thread shows as a zombie meanwhile."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except OSError:
        return True


def watch_the_test(mountpoint):
    """Lets every call go and unmounts once the test process has gone."""
    test = os.getppid()
    while os.getppid() == test and not ending(test):
        time.sleep(0.2)
    try:
        os.unlink(os.path.join(control, "stall"))
    except OSError:
        pass
    subprocess.run(["fusermount", "-u", "-z", mountpoint], stderr=subprocess.DEVNULL)


def main():
    global backing, control
    if len(sys.argv) != 4:
        sys.exit("usage: stalling_fs.py BACKING CONTROL MOUNTPOINT")
    backing = os.path.abspath(sys.argv[1])
    control = os.path.abspath(sys.argv[2])
    mountpoint = sys.argv[3]
    write_count()
    threading.Thread(target=watch_the_test, args=(mountpoint,), daemon=True).start()
    server = StallingFs()
    server.file_class = File
    server.multithreaded = True
    # No caches: every look at a name or its size reaches the server, so a
    # stall holds whatever asks.
    server.parse(["stalling_fs", mountpoint, "-f", "-o",
                  "attr_timeout=0,entry_timeout=0,negative_timeout=0,direct_io,fsname=stalling"],
                 errex=1)
    server.main()


if __name__ == "__main__":
    main()
