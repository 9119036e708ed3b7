/*
 * Turns GLSL source text into GL objects: linking runs the compile step once per stage, and each
 * failure path logs the driver's message, deletes what it made and returns 0, which GL never gives
 * to a real shader or program.
 */
#include "engine/render/gl_program.h"

#include "engine/core/log.h"

namespace engine {

GLuint gl_compile_shader(GLenum type, const std::string& source,
                         const GlProgramMessages& messages) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        // The last byte of the zeroed buffer is held back, so the text stays terminated even when
        // the log is cut at 1023 bytes.
        glGetShaderInfoLog(s, sizeof(info) - 1, nullptr, info);
        log_error(std::string(messages.compile_failed) + info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint gl_link_program(const std::string& vertex_source, const std::string& fragment_source,
                       const GlProgramMessages& messages) {
    GLuint vs = gl_compile_shader(GL_VERTEX_SHADER, vertex_source, messages);
    GLuint fs = gl_compile_shader(GL_FRAGMENT_SHADER, fragment_source, messages);
    // Tested only after both compiles, so one run logs the errors of both stages.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // Still attached, the shaders are only marked for deletion here; GL frees them along with the
    // program, on the failure path below too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(prog, sizeof(info) - 1, nullptr, info);
        log_error(std::string(messages.link_failed) + info);
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

}  // namespace engine
