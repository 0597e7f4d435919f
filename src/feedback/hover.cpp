#include "feedback/hover.h"

#include "windows/form1.h"

namespace lumiver {

void wireFeedback(Form1&) {}

} // namespace lumiver
