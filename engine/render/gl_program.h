#pragma once
// Compiling and linking one GL program, shared by the 2D and the 3D renderer. Needs a current
// context. Each renderer keeps its own wording of the two failures.
#include <epoxy/gl.h>

#include <string>

namespace engine {

/// Log line prefixes, each followed by the driver's message.
struct GlProgramMessages {
    const char* compile_failed;
    const char* link_failed;
};

/// Compiles one shader stage; 0 (logged) when the driver refuses it.
GLuint gl_compile_shader(GLenum type, const std::string& source, const GlProgramMessages& messages);
/// Compiles both stages and links them; 0 (logged) on any failure, with nothing left behind.
GLuint gl_link_program(const std::string& vertex_source, const std::string& fragment_source,
                       const GlProgramMessages& messages);

}  // namespace engine
