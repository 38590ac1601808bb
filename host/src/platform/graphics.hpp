// What the machine offers for drawing.
#pragma once

namespace vellicor::platform {

// True when OpenGL here draws in software: the machine has no graphics
// processor's render node, or LIBGL_ALWAYS_SOFTWARE asks for software.
bool opengl_is_software();

// The rule behind it: the value of LIBGL_ALWAYS_SOFTWARE (null when unset)
// and whether a render node exists.
bool opengl_is_software(const char* always_software, bool has_render_node);

}  // namespace vellicor::platform
