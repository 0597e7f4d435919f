#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A FUSE file system that passes every call on to a folder of the real one:
# a file system that this kernel has and that takes no unnamed files
# (O_TMPFILE), as some network and removable file systems take none.
#
#   passthrough_fuse.py MOUNTPOINT -f -s -o root=FOLDER

import errno
import os

import fuse

fuse.fuse_python_api = (0, 2)


class BackingFile:
    def __init__(self, path, flags, *mode):
        self.fd = os.open("." + path, flags, *mode)

    def read(self, length, offset):
        return os.pread(self.fd, length, offset)

    def write(self, data, offset):
        return os.pwrite(self.fd, data, offset)

    def release(self, flags):
        os.close(self.fd)

    def flush(self):
        pass

    def fsync(self, datasync):
        os.fsync(self.fd)

    def fgetattr(self):
        return os.fstat(self.fd)

    def ftruncate(self, length):
        os.ftruncate(self.fd, length)


class Passthrough(fuse.Fuse):
    def __init__(self, *args, **kw):
        fuse.Fuse.__init__(self, *args, **kw)
        self.root = "/"

    def fsinit(self):
        os.chdir(self.root)

    def getattr(self, path):
        return os.lstat("." + path)

    def readlink(self, path):
        return os.readlink("." + path)

    def readdir(self, path, offset):
        for name in [".", ".."] + os.listdir(os.fsencode("." + path)):
            yield fuse.Direntry(os.fsdecode(name) if isinstance(name, bytes) else name)

    def unlink(self, path):
        os.unlink("." + path)

    def rmdir(self, path):
        os.rmdir("." + path)

    def symlink(self, target, path):
        os.symlink(target, "." + path)

    def rename(self, old, new):
        os.rename("." + old, "." + new)

    def link(self, target, path):
        os.link("." + target, "." + path)

    def chmod(self, path, mode):
        os.chmod("." + path, mode)

    def chown(self, path, user, group):
        os.lchown("." + path, user, group)

    def truncate(self, path, length):
        os.truncate("." + path, length)

    def mknod(self, path, mode, device):
        os.mknod("." + path, mode, device)

    def mkdir(self, path, mode):
        os.mkdir("." + path, mode)

    def utimens(self, path, accessed, modified):
        os.utime("." + path, ns=(accessed.tv_sec * 10**9 + accessed.tv_nsec,
                                 modified.tv_sec * 10**9 + modified.tv_nsec),
                 follow_symlinks=False)

    def access(self, path, mode):
        if not os.access("." + path, mode):
            return -errno.EACCES

    def statfs(self):
        return os.statvfs(".")

    def main(self, *args, **kw):
        self.file_class = BackingFile
        return fuse.Fuse.main(self, *args, **kw)


def main():
    server = Passthrough(version="%prog " + fuse.__version__, usage=fuse.Fuse.fusage,
                         dash_s_do="setsingle")
    server.parser.add_option(mountopt="root", metavar="FOLDER", default="/",
                             help="the folder whose files it shows")
    server.parse(values=server, errex=1)
    server.main()


if __name__ == "__main__":
    main()
