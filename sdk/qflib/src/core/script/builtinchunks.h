// The built-in script libraries, part of the program: stripped chunks that the build compiles
// from sdk/qflib/scripts and embeds as generated sources.
#pragma once
#include <string_view>

// The user-interface library, run by every window script under the chunk name "gScreenInit".
std::string_view ScreenInitChunk();
// The animation library, run in every animation player's state under "ganimationscript".
std::string_view AnimationLibraryChunk();
