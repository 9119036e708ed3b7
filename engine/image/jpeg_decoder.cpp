/*
 * Decodes JPEG bytes in memory to an L8 or RGB8 Image using libjpeg. decode_jpeg calls decode_raw,
 * which runs the library and returns a malloc'd buffer; decode_jpeg then copies or converts it
 * into a vector and frees it. Fatal library errors and an excess of scans leave through longjmp to
 * the setjmp point in decode_raw, with their text kept in JpegError. Nothing is logged here: the
 * reason goes back in `error`.
 */
#include "engine/image/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace engine {

namespace {

// Limits for untrusted files: progressive scans beyond this many are a denial-of-service
// pattern (each scan walks the whole picture), and libjpeg's own working memory is capped.
constexpr int MAX_PROGRESSIVE_SCANS = 1000;
constexpr long MAX_DECODER_MEMORY = 512L << 20;

// `mgr` must stay the first member: libjpeg only knows a pointer to it, and on_fatal casts that
// pointer back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Same layout rule as JpegError, with `mgr` first for the cast in on_progress. `err` gives the
// callback the message buffer and the jump target.
struct JpegProgress {
    jpeg_progress_mgr mgr;
    JpegError* err;
};

void on_progress(j_common_ptr cinfo) {
    auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MAX_PROGRESSIVE_SCANS) {
        std::snprintf(progress->err->message, JMSG_LENGTH_MAX, "trop de passes progressives");
        std::longjmp(progress->err->jump, 1);
    }
}

// libjpeg does not expect error_exit to return, so the text is formatted while cinfo is still
// intact and control then jumps out.
[[noreturn]] void on_fatal(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    err->mgr.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Corrupt-data warnings are not printed: a partial picture is still a picture.
void on_message(j_common_ptr) {}

// Refused means the size is outside the Image limits and leaves the message empty; Failed comes
// with a message.
enum class RawResult { Ok, Refused, Failed };

struct RawJpeg {
    unsigned char* pixels = nullptr;  // malloc'd, width * height * components
    int width = 0, height = 0, components = 0;
    bool cmyk = false;
};

// Plain C-style on purpose: libjpeg reports fatal errors by longjmp, which must not cross
// objects with destructors.
RawResult decode_raw(const unsigned char* data, unsigned long size, RawJpeg* out, char* message) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegProgress progress;
    // Assigned after setjmp and read after a longjmp, so it must be volatile; otherwise its value
    // there would be indeterminate. Starting at null makes the free harmless when the error comes
    // before the allocation.
    unsigned char* volatile pixels = nullptr;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_fatal;
    err.mgr.output_message = on_message;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return RawResult::Failed;
    }
    jpeg_create_decompress(&cinfo);
    // Has to follow jpeg_create_decompress, which sets up the memory manager that `mem` points to.
    cinfo.mem->max_memory_to_use = MAX_DECODER_MEMORY;
    progress.mgr.progress_monitor = on_progress;
    progress.err = &err;
    cinfo.progress = &progress.mgr;
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    out->width = int(cinfo.image_width);
    out->height = int(cinfo.image_height);
    // Only the header has been read here, so a refused size costs no pixel buffer. The sides stay
    // in `out` for the error text of decode_jpeg.
    if (!Image::is_valid_size(out->width, out->height, ImageFormat::RGBA8)) {
        jpeg_destroy_decompress(&cinfo);
        return RawResult::Refused;
    }
    // The output space must be chosen between reading the header and starting decompression.
    // libjpeg can turn YCCK into CMYK but not CMYK into RGB, so that last step is left to
    // decode_jpeg.
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_GRAYSCALE;
    } else if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        cinfo.out_color_space = JCS_CMYK;
    } else {
        cinfo.out_color_space = JCS_RGB;
    }
    jpeg_start_decompress(&cinfo);
    const int comps = cinfo.output_components;
    const size_t stride = size_t(cinfo.output_width) * comps;
    pixels = static_cast<unsigned char*>(std::malloc(stride * cinfo.output_height));
    if (!pixels) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "memoire insuffisante");
        return RawResult::Failed;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + stride * cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    }
    jpeg_finish_decompress(&cinfo);
    // Ownership passes to the caller only after jpeg_finish_decompress, as a fatal error inside it
    // still frees the buffer in the jump branch.
    out->pixels = pixels;
    out->width = int(cinfo.output_width);
    out->height = int(cinfo.output_height);
    out->components = comps;
    out->cmyk = cinfo.out_color_space == JCS_CMYK;
    jpeg_destroy_decompress(&cinfo);
    return RawResult::Ok;
}

}  // namespace

bool looks_like_jpeg(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

Image decode_jpeg(std::span<const uint8_t> bytes, std::string& error) {
    error.clear();
    RawJpeg raw;
    char message[JMSG_LENGTH_MAX] = {};
    switch (decode_raw(bytes.data(), static_cast<unsigned long>(bytes.size()), &raw, message)) {
        case RawResult::Refused:
            error = "dimensions refusees (" + std::to_string(raw.width) + "x" +
                    std::to_string(raw.height) + ")";
            return {};
        case RawResult::Failed:
            error = std::string("JPEG endommage: ") + message;
            return {};
        case RawResult::Ok:
            break;
    }
    const size_t n = size_t(raw.width) * raw.height;
    std::vector<uint8_t> data;
    ImageFormat format = ImageFormat::RGB8;
    if (raw.components == 1) {
        format = ImageFormat::L8;
        data.assign(raw.pixels, raw.pixels + n);
    } else if (raw.cmyk && raw.components == 4) {
        // Adobe writes CMYK inverted, so the channel values are already 255 - ink.
        data.resize(n * 3);
        for (size_t i = 0; i < n; ++i) {
            // Each channel is scaled by k with rounding: 200 with k = 128 gives (25600 + 127) /
            // 255 = 100, and k = 255 leaves the channel unchanged.
            const unsigned k = raw.pixels[i * 4 + 3];
            for (int c = 0; c < 3; ++c)
                data[i * 3 + c] = uint8_t((raw.pixels[i * 4 + c] * k + 127) / 255);
        }
    } else if (raw.components == 3) {
        data.assign(raw.pixels, raw.pixels + n * 3);
    } else {
        std::free(raw.pixels);
        error = "composantes JPEG non prises en charge";
        return {};
    }
    std::free(raw.pixels);
    Image img;
    if (!img.set_data(raw.width, raw.height, std::move(data), format)) error = "taille invalide";
    return img;
}

}  // namespace engine
