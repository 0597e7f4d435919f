// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/compose.h"

#include "feedback/hover.h"
#include "file_ops/copying.h"
#include "file_ops/deleting.h"
#include "file_ops/destination_pane.h"
#include "launch/launching.h"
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

void composeApplication() {
    Form1::wire = wireFeatures;
    Form1::preloadFonts();
}

} // namespace lumiver
