#include "windows/form1.h"

#include <QPointer>

#include "feedback/hover.h"
#include "file_ops/copying.h"
#include "file_ops/deleting.h"
#include "file_ops/destination_pane.h"
#include "launch/launching.h"
#include "source_pane/selection_details.h"
#include "source_pane/source_browsing.h"
#include "windows/form1_events.h"

namespace lumiver {

namespace {
QPointer<Form1> instance;
} // namespace

Form1::Form1() {
    layOut();
    wireWindowEvents(*this);
    wireSourceBrowsing(*this);
    wireSelectionDetails(*this);
    wireFeedback(*this);
    wireDeleting(*this);
    wireDestinationPane(*this);
    wireCopying(*this);
    wireLaunching(*this);
}

Form1& Form1::get() {
    if (!instance || instance->unloaded()) {
        instance = new Form1;
        instance->initialize();
    }
    return *instance;
}

Form1* Form1::existing() { return instance && !instance->unloaded() ? instance.data() : nullptr; }

} // namespace lumiver
