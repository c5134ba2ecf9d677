// The module's bookkeeping: its live objects and server locks, and where its file lies.
#pragma once

#include <string>

namespace quorvelctl {

void ModuleObjectCreated();
void ModuleObjectDestroyed();
// The absolute path of the control's own module file, or empty when it cannot be told.
std::string ModulePath();
// Where the game lies: the folder "quorvelctl" beside the module, program "quorvel".
std::string GameProgramBesideModule();

} // namespace quorvelctl
