#pragma once

namespace lumiver {

class Form1;

void wireDestinationPane(Form1& form);

} // namespace lumiver
