// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/known_volumes.h"

#include <memory>
#include <optional>

#include "platform/system/file_names.h"
#include "platform/toolkit/long_work.h"

namespace lumiver {

namespace {

class SystemVolumeTable : public VolumeTable {
public:
    std::vector<Volume> volumes() override { return readSystemVolumes(); }
};

VolumeTable* installed = nullptr;

// The interface thread's copy of the last read.
std::optional<std::vector<Volume>>& known() {
    static std::optional<std::vector<Volume>> volumes;
    return volumes;
}

int sharing = 0;
bool readWhileSharing = false;

} // namespace

VolumeTable& volumeTable() {
    static SystemVolumeTable system;
    return installed ? *installed : system;
}

void installVolumeTable(VolumeTable* table) {
    installed = table;
    known().reset();
}

const std::vector<Volume>& readVolumes() {
    if (sharing > 0 && readWhileSharing && known())
        return *known();
    // The work holds only what it was given, so that it never reaches back
    // into the interface's state.
    VolumeTable* table = &volumeTable();
    auto result = std::make_shared<std::vector<Volume>>();
    // On a worker of its own: the table is the system's, on no drive.
    runLongWork({"Reading the drives", LongWork::Unit::None, QString()},
                [table, result](Progress&) { *result = table->volumes(); });
    known() = std::move(*result);
    readWhileSharing = sharing > 0;
    return *known();
}

const std::vector<Volume>& knownVolumes() { return known() ? *known() : readVolumes(); }

QString knownVolumeRootOf(const QString& path) {
    return known() ? volumeOf(path, *known()).root : rootOf(path);
}

SharedVolumeReading::SharedVolumeReading() {
    if (sharing++ == 0)
        readWhileSharing = false;
}

SharedVolumeReading::~SharedVolumeReading() { --sharing; }

Volume volumeOf(const QString& path) { return volumeOf(path, knownVolumes()); }

} // namespace lumiver
