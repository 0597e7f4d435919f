// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace lumiver {

// A drive on Linux: a mounted volume a person can browse.
struct Volume {
    QString root;  // the volume's root path
    QString label; // empty when it has none
    bool ready = true;

    // "/", "/media/ana/JJ2DISK [JJ2DISK]".
    QString text() const;
};

// Where the drive lists read their volumes. The system's table comes from the
// mounts; a test installs a table of temporary folders, some not ready.
class VolumeTable {
public:
    virtual ~VolumeTable() = default;
    virtual std::vector<Volume> volumes() = 0;
};

VolumeTable& volumeTable();
// Installs a replacement (not owned); nullptr restores the system's table.
void installVolumeTable(VolumeTable* table);

// The volume of the current table whose text is exactly `text`.
std::optional<Volume> volumeByText(const QString& text);
// The volume holding `path` (the longest root that contains it); "/" when none.
Volume volumeOf(const QString& path, const std::vector<Volume>& volumes);

// The application's current directory, read once: the program never changes it.
const QString& currentDirectory();
// Makes `path` the directory currentDirectory() answers, as if the program had
// started there; an empty path reads the process's own again. For a host that
// starts the program's windows more than once in one process.
void setCurrentDirectory(const QString& path);

// Whether `path` lies at or below `root`.
bool isWithin(const QString& path, const QString& root);

} // namespace lumiver
