// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

namespace lumiver {

// A drive: on Linux a mounted volume a person can browse, on Windows a drive
// letter.
struct Volume {
    QString root;  // the volume's root path: "/media/ana/JJ2DISK", "c:\"
    QString label; // empty when it has none; a network drive's share name
    bool ready = true;

    // "/", "/media/ana/JJ2DISK [JJ2DISK]"; "c:", "d: [JJ2DISK]", "z: [games]".
    QString text() const;
};

// Where the drive lists read their volumes. The system's table comes from the
// mounts; a test installs a table of temporary folders, some not ready.
// volumes() reads the table now; it runs as long work, off the interface
// thread, so it touches no control.
class VolumeTable {
public:
    virtual ~VolumeTable() = default;
    virtual std::vector<Volume> volumes() = 0;
};

// The system's table, read now: "/" first, then the mounted volumes a person
// can browse, each with its label (on Windows the drive letters, each with
// its label or share, a drive with no medium not ready). One plain read of the system's mount
// table, with no control touched, so that it can run on any thread.
std::vector<Volume> readSystemVolumes();

// The volume holding `path` (the longest root that contains it); the root
// of the path's own tree ("/") when none.
Volume volumeOf(const QString& path, const std::vector<Volume>& volumes);

// The application's current directory, read once: the program never changes it.
const QString& currentDirectory();
// Makes `path` the directory currentDirectory() answers, as if the program had
// started there; an empty path reads the process's own again. For a host that
// starts the program's windows more than once in one process.
void setCurrentDirectory(const QString& path);

// The process's own working folder, read now.
QString processDirectory();

// Whether `path` lies at or below `root` (letter case aside on Windows).
bool isWithin(const QString& path, const QString& root);

} // namespace lumiver
