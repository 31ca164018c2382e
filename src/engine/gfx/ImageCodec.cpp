/*
 * Turns PNG and JPEG bytes in memory into RGBA images and turns RGBA pixels into PNG, either in a
 * file or in a string. libpng and libjpeg report errors by longjmp, so each public call keeps its
 * buffers and library state in an outer frame and runs the library steps in an inner function that
 * holds the setjmp. An error lands in that inner function, which returns a failure. The outer
 * frame then frees everything and discards partial output. The functions share no globals, only
 * state passed through the libraries' own pointers.
 */
#include "engine/gfx/ImageCodec.h"

#include <png.h>
#include <setjmp.h>

#include <cstdio>
#include <cstring>
#include <vector>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace f {

namespace {

// The decoder's read position: one per decode, so decodes may run on any
// thread at once.
struct PngMemoryCursor {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Supplies libpng's input from the PngMemoryCursor given to png_set_read_fn. Since position never
// passes size, the bound is tested as size - position, which cannot wrap, whereas position +
// length could.
void pngReadFromMemory(png_structp png, png_bytep destination, png_size_t length) {
    auto* cursor = static_cast<PngMemoryCursor*>(png_get_io_ptr(png));
    if (!cursor || length > cursor->size - cursor->position) {
        // A short read must stop the decoder: leaving the buffer as it was
        // would have libpng parse stale bytes.
        png_error(png, "read past the end of the data");
    }
    std::memcpy(destination, cursor->data + cursor->position, length);
    cursor->position += length;
}

void pngQuietWarning(png_structp, png_const_charp) {}
// libpng requires an error handler that does not return. This one jumps to the latest setjmp on
// png_jmpbuf, so errors are only valid once a setjmp is armed in a frame that is still live.
void pngErrorJump(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Everything the decoder allocates, freed on every path out.
struct PngDecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngDecodeState() {
        // The info pointer is passed only if it was created, so a decode that stops between the
        // two create calls is still freed properly.
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Runs between setjmp and the return: no C++ objects with destructors live
// in this frame, so a longjmp out of libpng skips nothing.
bool pngDecodeInto(PngDecodeState& state, PngMemoryCursor& cursor, ImageBuffer& image,
                   std::vector<png_bytep>& rows) {
    // Any libpng error below comes back here as a non-zero value. State, image and rows belong to
    // the caller, so they are still destroyed normally after the jump.
    if (setjmp(png_jmpbuf(state.png))) return false;
    png_set_read_fn(state.png, &cursor, pngReadFromMemory);
    png_set_sig_bytes(state.png, 0);
    // With these limits libpng raises an error on an oversized header inside png_read_info, before
    // any pixel memory is allocated.
    png_set_user_limits(state.png, kMaxImageSide, kMaxImageSide);
    png_read_info(state.png, state.info);
    const png_uint_32 width = png_get_image_width(state.png, state.info);
    const png_uint_32 height = png_get_image_height(state.png, state.info);
    if (width == 0 || height == 0 || width > uint32_t(kMaxImageSide) || height > uint32_t(kMaxImageSide))
        return false;
    png_set_expand(state.png);  // palette, low-bit grey and transparency to full channels
    png_set_strip_16(state.png);
    png_set_gray_to_rgb(state.png);
    png_set_add_alpha(state.png, 0xFF, PNG_FILLER_AFTER);  // RGB rows become R, G, B, 255
    png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);
    // The transforms should leave four bytes a pixel. This check makes sure of it before libpng
    // writes rows into a buffer laid out as width * 4, since a longer row would run into the next
    // one or past the end.
    if (png_get_rowbytes(state.png, state.info) != size_t(width) * 4) return false;
    image.width = int32_t(width);
    image.height = int32_t(height);
    image.format = 0;
    if (!image.allocate()) return false;
    rows.resize(height);
    // Each row pointer aims straight into the image, so no copy follows. At width 10, row 2 starts
    // at byte 80.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.pixels.data() + size_t(y) * width * 4;
    png_read_image(state.png, rows.data());
    // Reads the chunks after the pixels, so a file cut off behind its last row still fails.
    png_read_end(state.png, nullptr);
    return true;
}

}  // namespace

ImageBuffer decodePng(const void* data, size_t size) {
    ImageBuffer image;
    // The signature is checked on the raw bytes without moving the cursor. libpng then reads the
    // same 8 bytes again, which is why pngDecodeInto tells it that 0 signature bytes were
    // consumed.
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) return image;
    PngDecodeState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorJump, pngQuietWarning);
    if (!state.png) return image;
    state.info = png_create_info_struct(state.png);
    if (!state.info) return image;
    PngMemoryCursor cursor{static_cast<const uint8_t*>(data), size, 0};
    std::vector<png_bytep> rows;
    // Rows decoded before an error are already in the image, so it is replaced by an empty one.
    if (!pngDecodeInto(state, cursor, image, rows)) image = ImageBuffer{};
    return image;
}

namespace {

// Owns the file and both libpng structures. The structures go first and the file after them,
// because libpng holds the FILE pointer given to png_init_io.
struct PngWriteState {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteState() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
    }
};

void pngWriteToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void pngFlushNothing(png_structp) {}

// The write steps, each under its own error jump (codes as writePng's).
int pngWriteSteps(PngWriteState& state, std::string* memory, const uint8_t* pixels, int32_t width, int32_t height,
                  bool flipRows, std::vector<png_bytep>& rows) {
    // Each setjmp on the same buffer replaces the one before, so an error returns the code of the
    // stage that was running. A new step must go after the setjmp whose code should cover it.
    if (setjmp(png_jmpbuf(state.png))) return -4;
    if (memory)
        png_set_write_fn(state.png, memory, pngWriteToString, pngFlushNothing);
    else
        png_init_io(state.png, state.file);
    if (setjmp(png_jmpbuf(state.png))) return -5;
    png_set_IHDR(state.png, state.info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state.png, state.info);
    if (setjmp(png_jmpbuf(state.png))) return -6;
    rows.resize(size_t(height));
    const size_t stride = size_t(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        // Flipping only reorders the row pointers and leaves the pixels alone. With height 3,
        // output rows 0, 1, 2 take source rows 2, 1, 0.
        const int32_t source = flipRows ? height - 1 - y : y;
        // libpng's row array has non-const pointers, hence the cast. Writing only reads through
        // them.
        rows[size_t(y)] = const_cast<png_bytep>(pixels + size_t(source) * stride);
    }
    png_write_image(state.png, rows.data());
    if (setjmp(png_jmpbuf(state.png))) return -7;
    png_write_end(state.png, nullptr);
    return 0;
}

// Shared by writePng and encodePng: a non-null memory string receives the PNG, otherwise path is
// opened. The arguments are checked before the open, so a bad size never truncates an existing
// file.
int pngWrite(const char* path, std::string* memory, const void* pixels, int32_t width, int32_t height,
             bool flipRows) {
    if (!pixels || width <= 0 || height <= 0 || width > 65535 || height > 65535) return -8;
    PngWriteState state;
    if (!memory) {
        state.file = path ? std::fopen(path, "wb") : nullptr;
        if (!state.file) return -1;
    }
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorJump, pngQuietWarning);
    if (!state.png) return -2;
    state.info = png_create_info_struct(state.png);
    if (!state.info) return -3;
    std::vector<png_bytep> rows;
    const int result = pngWriteSteps(state, memory, static_cast<const uint8_t*>(pixels), width, height, flipRows, rows);
    // Buffered bytes may reach the disk only at the flush or the close, so a full disk can first
    // show here. Both results count as failing to finish the file.
    if (result == 0 && state.file && std::fflush(state.file) != 0) return -7;
    if (result == 0 && state.file) {
        const int closed = std::fclose(state.file);
        // Cleared even when the close failed, because the destructor would otherwise close the
        // same FILE twice.
        state.file = nullptr;
        if (closed != 0) return -7;
    }
    return result;
}

}  // namespace

int writePng(const char* path, const void* pixels, int32_t width, int32_t height, bool flipRows) {
    return pngWrite(path, nullptr, pixels, width, height, flipRows);
}

std::string encodePng(const void* pixels, int32_t width, int32_t height, bool flipRows) {
    std::string out;
    // Bytes appended before a failure would be a truncated PNG, so they are dropped.
    if (pngWrite(nullptr, &out, pixels, width, height, flipRows) != 0) out.clear();
    return out;
}

// ---- JPEG

namespace {

// The library only knows the address of base. It must stay the first member, because jpegErrorExit
// casts that address back to the whole struct to reach the jump buffer.
struct JpegErrorJump {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegErrorJump*>(info->err)->jump, 1); }
// The library pads a stream that ends early with grey and only warns: that
// would be a half-filled image, so it ends the decode.
void jpegWarningOrTrace(j_common_ptr info, int level) {
    // Warnings arrive with a negative level and trace messages with zero or more. Other warnings
    // are ignored without output, and decoding goes on.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(info);
}

bool jpegDecodeInto(jpeg_decompress_struct& info, JpegErrorJump& errors, const uint8_t* data, size_t size,
                    ImageBuffer& image, std::vector<uint8_t>& row) {
    // Armed before the first library call, since jpeg_create_decompress itself can raise an error.
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<uint8_t*>(data), static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    // Greyscale and CMYK streams would otherwise deliver one or four bytes a
    // pixel where three are read.
    info.out_color_space = JCS_RGB;
    // Tested between reading the header and starting, because jpeg_start_decompress allocates
    // working memory according to the image size.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > uint32_t(kMaxImageSide) ||
        info.image_height > uint32_t(kMaxImageSide))
        return false;
    jpeg_start_decompress(&info);
    // The row buffer and the copy loop below count on exactly three bytes a pixel.
    if (info.output_components != 3) return false;
    image.width = int32_t(info.output_width);
    image.height = int32_t(info.output_height);
    image.format = 0;
    if (!image.allocate()) return false;
    row.resize(size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const uint32_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        // The library delivers packed RGB, so each row goes through a buffer and is widened to
        // four bytes: pixel 2 moves from bytes 6-8 to bytes 8-10, with 255 in byte 11.
        uint8_t* out = image.pixels.data() + size_t(y) * info.output_width * 4;
        for (uint32_t x = 0; x < info.output_width; ++x) {
            out[x * 4 + 0] = row[x * 3 + 0];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

ImageBuffer decodeJpeg(const void* data, size_t size) {
    ImageBuffer image;
    if (!data || size < 4) return image;
    jpeg_decompress_struct info;
    // Zeroing lets jpeg_destroy_decompress run even if creation failed early: it finds no memory
    // manager and frees nothing.
    std::memset(&info, 0, sizeof info);
    JpegErrorJump errors;
    // Must be set before jpeg_create_decompress, which keeps err when it clears the rest of the
    // struct. jpeg_std_error fills in all handlers, so the two overrides have to follow it.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.emit_message = jpegWarningOrTrace;
    std::vector<uint8_t> row;
    const bool ok = jpegDecodeInto(info, errors, static_cast<const uint8_t*>(data), size, image, row);
    jpeg_destroy_decompress(&info);
    if (!ok) image = ImageBuffer{};
    return image;
}

}  // namespace f
