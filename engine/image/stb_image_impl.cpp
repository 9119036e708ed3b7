// The one translation unit that compiles the stb picture codecs.
#include <zlib.h>

#include <cstdlib>

#include "engine/image/stb_zlib_level.h"

// PNG only: JPEG goes through libjpeg-turbo (this stb's JPEG reader overruns its Huffman
// tables on damaged files), and the other formats are a needless attack surface.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// zlib compresses better and faster than stb's own deflate.
unsigned char* zlib_compress(unsigned char* data, int data_len, int* out_len, int /*quality*/) {
    uLongf size = compressBound(uLong(data_len));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out) return nullptr;
    if (compress2(out, &size, data, uLong(data_len), engine::detail::png_zlib_level) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *out_len = int(size);
    return out;
}

}  // namespace

#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS zlib_compress
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine::detail {

thread_local int png_zlib_level = 6;

int stb_write_png(void (*func)(void*, void*, int), void* context, int w, int h, int comp,
                  const void* data, int stride) {
    return stbi_write_png_to_func(func, context, w, h, comp, data, stride);
}

}  // namespace engine::detail
