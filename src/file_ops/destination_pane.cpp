#include "file_ops/destination_pane.h"

#include "windows/form1.h"

namespace lumiver {

void wireDestinationPane(Form1&) {}

} // namespace lumiver
