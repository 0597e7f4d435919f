// SPDX-License-Identifier: GPL-3.0-or-later
// The drives as Linux's mount table gives them: which mounts a person can
// browse, their roots with the kernel's escapes undone, and their labels.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>
#include <vector>

#include "platform/system/file_names.h"
#include "platform/system/mount_table.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/tmpfs.h"

namespace lumiver {
namespace {

// The drive texts, as bytes, so that a root that is not UTF-8 compares exactly.
std::vector<QByteArray> textsOf(const std::vector<Volume>& volumes) {
    std::vector<QByteArray> out;
    for (const Volume& v : volumes)
        out.push_back(encodeName(v.text()));
    return out;
}

struct TableCase {
    const char* name;
    QByteArray mountinfo;
    std::map<QByteArray, QString> labels; // by the mount's source
    std::vector<QByteArray> drives;       // drive texts, in order
};

using test::PrintTo;

// Lines as a desktop's /proc/self/mountinfo has them.
const QByteArray kRoot =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n";

const TableCase kTables[] = {
    {"RootAloneWithItsLabel", kRoot, {{"/dev/sda2", "SYSTEM"}}, {"/ [SYSTEM]"}},
    {"NoTableStillHasTheRoot", "", {}, {"/"}},
    {"PseudoAndSystemFileSystemsLeftOut",
     kRoot + "23 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
             "24 22 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw\n"
             "25 22 0:5 / /dev rw,nosuid,relatime shared:8 - devtmpfs udev rw,mode=755\n"
             "26 25 0:23 / /dev/pts rw,nosuid,noexec,relatime shared:9 - devpts devpts rw\n"
             "27 25 0:26 / /dev/shm rw,nosuid,nodev shared:10 - tmpfs tmpfs rw\n"
             "28 22 0:24 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw\n"
             "29 24 0:25 / /sys/fs/cgroup rw,nosuid,nodev,noexec shared:4 - cgroup2 cgroup2 rw\n"
             "30 22 0:40 / /proc/sys/fs/binfmt_misc rw,relatime shared:20 - autofs systemd-1 rw\n"
             "40 22 8:1 / /boot/efi rw,relatime shared:30 - vfat /dev/sda1 rw\n"
             "60 22 7:1 / /snap/core22/1122 ro,nodev,relatime shared:33 - squashfs /dev/loop1 ro\n"
             "70 28 0:45 / /run/user/1000 rw,nosuid,nodev,relatime shared:40 - tmpfs tmpfs rw\n"
             "71 70 0:46 / /run/user/1000/gvfs rw,nosuid,nodev shared:41 - fuse.gvfsd-fuse "
             "gvfsd-fuse rw\n"
             "72 22 0:47 / /var/lib/docker/overlay2/ab/merged rw - overlay overlay rw\n"
             "73 22 0:48 / /srv/cache rw - ramfs ramfs rw\n",
     {{"/dev/sda1", "EFI"}},
     {"/"}},
    {"HomeRemovableAndTmpfsKept",
     kRoot + "41 22 8:3 / /home rw,relatime shared:31 - ext4 /dev/sda3 rw\n"
             "28 22 0:24 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw\n"
             "80 28 8:17 / /run/media/ana/JJ2DISK rw,nosuid,nodev shared:50 - vfat /dev/sdb1 rw\n"
             "81 22 8:33 / /media/ana/GAMES rw,nosuid,nodev shared:51 - ext4 /dev/sdc1 rw\n"
             "90 22 0:50 / /tmp rw,nosuid,nodev shared:60 - tmpfs tmpfs rw\n"
             "91 22 0:51 / /mnt/share rw,relatime shared:61 - nfs4 server:/export/games rw\n",
     {{"/dev/sdb1", "JJ2DISK"}, {"/dev/sdc1", "GAMES"}},
     {"/", "/home", "/run/media/ana/JJ2DISK [JJ2DISK]", "/media/ana/GAMES [GAMES]", "/tmp",
      "/mnt/share"}},
    {"EscapesInRootsUndone",
     kRoot + "80 22 8:17 / /media/ana/JJ2\\040DISK rw shared:50 - vfat /dev/sdb1 rw\n"
             "81 22 0:50 / /mnt/tab\\011and\\012line rw - tmpfs tmpfs rw\n"
             "82 22 0:51 / /mnt/back\\134slash\\134040 rw - tmpfs tmpfs rw\n"
             "83 22 0:52 / /mnt/not-utf8-\\377 rw - tmpfs tmpfs rw\n",
     {{"/dev/sdb1", "JJ2 DISK"}},
     {"/", "/media/ana/JJ2 DISK [JJ2 DISK]", "/mnt/tab\tand\nline", "/mnt/back\\slash\\040",
      "/mnt/not-utf8-\xff"}},
    {"NestedMountsAreDrivesEach",
     kRoot + "81 22 8:33 / /media/ana/GAMES rw shared:51 - ext4 /dev/sdc1 rw\n"
             "82 81 8:34 / /media/ana/GAMES/music rw shared:52 - ext4 /dev/sdc2 rw\n",
     {{"/dev/sdc1", "GAMES"}, {"/dev/sdc2", "MUSIC"}},
     {"/", "/media/ana/GAMES [GAMES]", "/media/ana/GAMES/music [MUSIC]"}},
    {"BindMountIsADriveOfItsOwn",
     kRoot + "41 22 8:3 / /home rw,relatime shared:31 - ext4 /dev/sda3 rw\n"
             "90 22 8:3 /ana/games /mnt/games rw,relatime shared:31 - ext4 /dev/sda3 rw\n",
     {{"/dev/sda3", "HOME"}},
     {"/", "/home [HOME]", "/mnt/games [HOME]"}},
    {"MountedOverHidesWhatLiesBelow",
     kRoot + "81 22 8:17 / /mnt/stick rw - vfat /dev/sdb1 rw\n"
             "82 81 8:18 / /mnt/stick/inner rw - vfat /dev/sdb2 rw\n"
             "83 81 8:33 / /mnt/stick rw - ext4 /dev/sdc1 rw\n"
             "84 83 0:50 / /mnt/stick/new rw - tmpfs tmpfs rw\n",
     {{"/dev/sdb1", "OLD"}, {"/dev/sdb2", "INNER"}, {"/dev/sdc1", "NEW"}},
     {"/", "/mnt/stick [NEW]", "/mnt/stick/new"}},
    {"AutomountCoveredByItsVolume",
     kRoot + "30 22 0:40 / /mnt/nas rw,relatime shared:20 - autofs systemd-1 rw\n"
             "31 30 0:41 / /mnt/nas rw,relatime shared:21 - cifs //nas/games rw\n",
     {},
     {"/", "/mnt/nas"}},
    {"MalformedLinesLeftOut",
     kRoot + "garbage\n"
             "\n"
             "50 22 0:50 / /mnt/no-separator rw tmpfs tmpfs rw\n"
             "x 22 0:51 / /mnt/bad-id rw - tmpfs tmpfs rw\n"
             "52 22 0:52 / relative rw - tmpfs tmpfs rw\n"
             "53 22 0:53 / /mnt/short rw -\n"
             "54 22 0:54 / /mnt/fine rw master:3 propagate_from:2 - tmpfs  rw\n",
     {},
     {"/", "/mnt/fine"}},
};

class PosixMountTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(PosixMountTableTest, GivesTheDrivesAPersonCanBrowse) {
    const TableCase& c = GetParam();
    const auto labelOf = [&c](const QByteArray& source) {
        const auto it = c.labels.find(source);
        return it == c.labels.end() ? QString() : it->second;
    };
    EXPECT_EQ(textsOf(browsableVolumes(parseMountInfo(c.mountinfo), labelOf)), c.drives);
}

INSTANTIATE_TEST_SUITE_P(Tables, PosixMountTableTest, ::testing::ValuesIn(kTables),
                         test::RowName());

// Labels as udev names them: links to the devices, blanks and slashes escaped.
TEST(PosixDiskLabels, AreReadByTheCanonicalDeviceTheyName) {
    test::TempDir dir;
    // The canonical path: the labels name their devices so.
    const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    ASSERT_TRUE(QDir(dir.path()).mkpath("dev/mapper"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("disk/by-label"));
    for (const char* device : {"/dev/sdb1", "/dev/dm-0"}) {
        QFile file(dir.path() + device);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::symlink("../dm-0", (root + "/dev/mapper/crypt").constData()), 0);
    const QByteArray labels = root + "/disk/by-label";
    for (const auto& [name, target] :
         std::vector<std::pair<QByteArray, QByteArray>>{{"JJ2\\x20DISK", "../../dev/sdb1"},
                                                        {"A\\x2fB\\x5c", "../../dev/mapper/crypt"},
                                                        {"gone", "../../dev/sdz9"}})
        ASSERT_EQ(::symlink(target.constData(), (labels + "/" + name).constData()), 0);

    const DiskLabels read = readDiskLabels(labels);
    const DiskLabels expected = {{root + "/dev/sdb1", "JJ2 DISK"}, {root + "/dev/dm-0", "A/B\\"}};
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(readDiskLabels(root + "/no-such-folder").empty());
}

// The system's own table: a tmpfs mounted where the kernel must escape the
// name is a drive by its exact root, and gone with its mount.
TEST(PosixSystemVolumes, AMountIsADriveByItsExactRootUntilUnmounted) {
    test::TempDir dir;
    const QByteArray where = QFile::encodeName(dir.path()) + "/my stick\\040\tx";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(where)));
    const auto roots = [] {
        std::vector<QByteArray> out;
        for (const Volume& v : readSystemVolumes())
            out.push_back(encodeName(v.root));
        return out;
    };
    ASSERT_EQ(roots().front(), "/");
    {
        test::TmpfsMount mount(where, "size=64k");
        if (!mount.ok())
            GTEST_SKIP() << mount.why();
        const std::vector<QByteArray> mounted = roots();
        EXPECT_EQ(std::count(mounted.begin(), mounted.end(), where), 1);
    }
    const std::vector<QByteArray> after = roots();
    EXPECT_EQ(std::count(after.begin(), after.end(), where), 0);
}

} // namespace
} // namespace lumiver
