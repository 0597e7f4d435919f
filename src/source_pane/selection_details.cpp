#include "source_pane/selection_details.h"

#include "windows/form1.h"

namespace lumiver {

void wireSelectionDetails(Form1&) {}

} // namespace lumiver
