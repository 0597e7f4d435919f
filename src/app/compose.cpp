// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/compose.h"

#include <optional>

#include "feedback/hover.h"
#include "file_ops/copying.h"
#include "file_ops/deleting.h"
#include "file_ops/destination_pane.h"
#include "launch/launching.h"
#include "platform/system/last_folder.h"
#include "platform/toolkit/application.h"
#include "source_pane/selection_details.h"
#include "source_pane/source_browsing.h"
#include "windows/form1.h"

namespace lumiver {

void wireFeatures(Form1& form) {
    wireSourceBrowsing(form);
    wireSelectionDetails(form);
    wireFeedback(form);
    wireDeleting(form);
    wireDestinationPane(form);
    wireCopying(form);
    wireLaunching(form);
}

namespace {
// The source folder of the main window that went last.
std::optional<QString>& shownFolder() {
    static std::optional<QString> folder;
    return folder;
}
} // namespace

void composeApplication() {
    Form1::wire = wireFeatures;
    Form1::preloadFonts();
    Application::setWindowGoing([](Window& window) {
        if (auto* form = dynamic_cast<Form1*>(&window))
            shownFolder() = form->Dir1.path();
    });
}

void keepShownFolderIfEnded() {
    if (Application::hasEnded() && shownFolder())
        keepFolder(*shownFolder());
}

} // namespace lumiver
