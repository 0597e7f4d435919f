#include "file_ops/deleting.h"

#include "windows/form1.h"

namespace lumiver {

void wireDeleting(Form1&) {}

} // namespace lumiver
