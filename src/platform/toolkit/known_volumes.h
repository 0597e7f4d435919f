// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

#include "platform/system/volumes.h"

namespace lumiver {

// The volumes as the interface thread knows them: the table read as long
// work and kept, so that a list asks no file system which drive a path is on.

VolumeTable& volumeTable();
// Installs a replacement (not owned); nullptr restores the system's table.
// Either way the volumes known so far are forgotten.
void installVolumeTable(VolumeTable* table);

// The volumes as last read, for the interface thread: asking costs no
// file-system call (choosing by a path's string which volume it lies on).
// The first ask, before any read, reads the table.
const std::vector<Volume>& knownVolumes();
// Reads the table afresh, as long work, and keeps it as the known volumes;
// from the interface thread.
const std::vector<Volume>& readVolumes();
// The root of the known volume `path` lies on, reading nothing: "/" before
// the table was first read. What long work's workers are chosen by.
QString knownVolumeRootOf(const QString& path);

// While one lives, readVolumes() reads the table once and every later call
// answers with that read: for a window's load, where every drive and
// directory list starts at once.
class SharedVolumeReading {
public:
    SharedVolumeReading();
    ~SharedVolumeReading();
    SharedVolumeReading(const SharedVolumeReading&) = delete;
    SharedVolumeReading& operator=(const SharedVolumeReading&) = delete;
};

// The volume holding `path` among the known volumes.
Volume volumeOf(const QString& path);

} // namespace lumiver
