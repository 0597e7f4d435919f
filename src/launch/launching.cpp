#include "launch/launching.h"

#include "windows/form1.h"

namespace lumiver {

void wireLaunching(Form1&) {}

} // namespace lumiver
