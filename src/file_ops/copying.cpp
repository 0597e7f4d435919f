#include "file_ops/copying.h"

#include "windows/form1.h"

namespace lumiver {

void wireCopying(Form1&) {}

} // namespace lumiver
