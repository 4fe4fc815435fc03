#pragma once

namespace shell {

// A Windows window program has no standard output unless it was redirected:
// this attaches it to the console of the command prompt that started it, so
// "cf40710 --version" prints there. Elsewhere it does nothing.
void attach_parent_console();

}  // namespace shell
