#pragma once
// Internal glue between the codec code and the stb translation unit.

namespace engine::detail {

/// zlib level used by the PNG writer on this thread (set around each encode).
extern thread_local int png_zlib_level;

/// stbi_write_png_to_func, compiled in the stb translation unit.
int stb_write_png(void (*func)(void*, void*, int), void* context, int w, int h, int comp,
                  const void* data, int stride);

}  // namespace engine::detail
