#pragma once

namespace lumiver {

class Form1;

void wireDeleting(Form1& form);

} // namespace lumiver
