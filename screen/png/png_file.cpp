// PNG files through libpng's classic API.
//
// Why not the simplified one (png_image_*): it writes no 4-bit pixels, its
// reading converts samples to sRGB by the picture's gamma, and (libpng
// 1.6.39) it puts the rows of an interlaced 16-bit picture read as 8-bit in
// the wrong places. Here libpng's own transforms give the samples as they
// are stored: palette and grey expanded, 16 bits scaled to 8, alpha left out.
//
// libpng reports errors by longjmp. The functions that call setjmp
// (write_png, read_header, read_rows) work on plain data only, so that no
// jump skips a destructor; the buffers they fill belong to their callers.
#include "png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>

namespace {

// The largest picture read: 2^26 pixels (a 192 MB RGB buffer).
constexpr uint64_t most_pixels_read = uint64_t(1) << 26;

// libpng's error and warning handlers: the message kept (when there is a
// place for it), no output.
struct ErrorText {
    char text[128] = "";
};

[[noreturn]] void note_error(png_structp png, png_const_charp message)
{
    if (auto* error = static_cast<ErrorText*>(png_get_error_ptr(png)))
        std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// ---- Writing ----

// What write_png writes: the header fields, the palette and the scan lines
// as libpng takes them (packed, no filter bytes).
struct PngLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 8;
    int colour_type = PNG_COLOR_TYPE_RGB;
    const png_color* palette = nullptr;
    int palette_size = 0;
    png_bytepp rows = nullptr;
    PngCompression compression = PngCompression::best;
};

// libpng's write callback: appends to the std::vector<uint8_t> of
// png_get_io_ptr. Out of memory becomes a libpng error once the exception
// is handled.
void append_bytes(png_structp png, png_bytep data, size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        out->insert(out->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

// The picture appended to `out`; false on a libpng error.
bool write_png(const PngLayout& layout, std::vector<uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, note_error, ignore_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append_bytes, flush_nothing);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bit_depth, layout.colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.palette != nullptr) png_set_PLTE(png, info, layout.palette, layout.palette_size);
    if (layout.compression == PngCompression::none) {
        png_set_compression_level(png, 0);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
        png_set_compression_level(png, 9);
    }
    png_write_info(png, info);
    png_write_image(png, layout.rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Sides within PNG's 2^31 - 1 and a picture well within memory sizes.
bool sizes_fit(int width, int height, size_t bytes_per_pixel)
{
    return width > 0 && height > 0 &&
           size_t(width) <= std::numeric_limits<uint32_t>::max() / bytes_per_pixel / size_t(height);
}

// The picture from its packed scan lines of `row_bytes` each.
std::vector<uint8_t> encode(PngLayout& layout, std::vector<uint8_t>& lines, size_t row_bytes)
{
    std::vector<png_bytep> rows(layout.height);
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = lines.data() + y * row_bytes;
    layout.rows = rows.data();
    std::vector<uint8_t> png;
    if (!write_png(layout, &png)) return {};
    return png;
}

// ---- Reading ----

enum class Samples { rgb, indexes };

// A reading in progress, handed from one setjmp-scoped step to the next.
struct PngReading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ErrorText error;
    const uint8_t* data = nullptr;   // the picture's bytes
    size_t size = 0;
    size_t at = 0;
    // After read_header: the picture and its rows as they will be read.
    uint32_t width = 0;
    uint32_t height = 0;
    size_t row_bytes = 0;

    explicit PngReading(const std::vector<uint8_t>& bytes) : data(bytes.data()), size(bytes.size())
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, note_error, ignore_warning);
        if (png != nullptr) info = png_create_info_struct(png);
    }
    ~PngReading() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
    PngReading(const PngReading&) = delete;
    PngReading& operator=(const PngReading&) = delete;
};

void read_bytes(png_structp png, png_bytep out, size_t size)
{
    auto* reading = static_cast<PngReading*>(png_get_io_ptr(png));
    if (size > reading->size - reading->at) png_error(png, "the picture is cut short");
    std::memcpy(out, reading->data + reading->at, size);
    reading->at += size;
}

// Reads the header and sets libpng's transforms for `samples`: 8-bit RGB,
// or palette indexes one byte each. False with the reason in reading.error.
bool read_header(PngReading& reading, Samples samples)
{
    png_structp png = reading.png;
    png_infop info = reading.info;
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_read_fn(png, &reading, read_bytes);
    png_read_info(png, info);
    if (samples == Samples::indexes) {
        if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE)
            png_error(png, "not a palette picture");
        png_set_packing(png);
    } else {
        png_set_expand(png);   // palette to RGB, grey to 8 bits, tRNS to alpha
        png_set_scale_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    reading.width = png_get_image_width(png, info);
    reading.height = png_get_image_height(png, info);
    reading.row_bytes = png_get_rowbytes(png, info);
    if (uint64_t(reading.width) * reading.height > most_pixels_read) png_error(png, "picture too large");
    const size_t bytes_per_pixel = samples == Samples::rgb ? 3 : 1;
    if (png_get_bit_depth(png, info) != 8 || reading.row_bytes != size_t(reading.width) * bytes_per_pixel)
        png_error(png, "samples in an unexpected form");
    return true;
}

// Reads the image data into `rows` (reading.height of them) and the chunks
// after it.
bool read_rows(PngReading& reading, png_bytepp rows)
{
    png_structp png = reading.png;
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// The samples into `samples`, rows top to bottom; false with the reason.
bool decode(const std::vector<uint8_t>& png, Samples form, PngReading& reading, std::vector<uint8_t>& samples,
            std::string& error)
{
    if (reading.png == nullptr || reading.info == nullptr) {
        error = "out of memory";
        return false;
    }
    if (!read_header(reading, form)) {
        error = png.empty() ? "no data" : reading.error.text;
        return false;
    }
    samples.assign(reading.row_bytes * reading.height, 0);
    std::vector<png_bytep> rows(reading.height);
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = samples.data() + y * reading.row_bytes;
    if (!read_rows(reading, rows.data())) {
        error = reading.error.text;
        return false;
    }
    return true;
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes = read_file_bytes(path);
    if (bytes.empty()) error = "cannot read " + path;
    return !bytes.empty();
}

}  // namespace

std::vector<uint8_t> encode_png_rgb(int width, int height, const std::vector<uint8_t>& rgb,
                                    PngCompression compression)
{
    if (!sizes_fit(width, height, 3)) return {};
    const size_t row_bytes = size_t(width) * 3;
    if (rgb.size() != row_bytes * size_t(height)) return {};
    std::vector<uint8_t> lines = rgb;   // libpng takes non-const rows
    PngLayout layout;
    layout.width = uint32_t(width);
    layout.height = uint32_t(height);
    layout.compression = compression;
    return encode(layout, lines, row_bytes);
}

std::vector<uint8_t> encode_png_indexed4(int width, int height, const Rgb (&palette)[16],
                                         const std::vector<uint8_t>& indexes)
{
    if (!sizes_fit(width, height, 1) || indexes.size() != size_t(width) * size_t(height)) return {};
    const size_t row_bytes = (size_t(width) + 1) / 2;
    std::vector<uint8_t> lines;
    lines.reserve(row_bytes * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = indexes.data() + size_t(width) * size_t(y);
        for (int x = 0; x < width; x += 2) {
            const uint8_t right = x + 1 < width ? row[x + 1] & 15 : 0;
            lines.push_back(uint8_t((row[x] & 15) << 4 | right));
        }
    }
    png_color plte[16];
    for (int i = 0; i < 16; ++i) plte[i] = png_color{palette[i].r, palette[i].g, palette[i].b};
    PngLayout layout;
    layout.width = uint32_t(width);
    layout.height = uint32_t(height);
    layout.bit_depth = 4;
    layout.colour_type = PNG_COLOR_TYPE_PALETTE;
    layout.palette = plte;
    layout.palette_size = 16;
    return encode(layout, lines, row_bytes);
}

bool write_page_png(const Page& page, const std::string& path)
{
    if (page.pixels == nullptr) return false;
    Rgb palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = page.palette_rgb(i);
    std::vector<uint8_t> indexes(size_t(page.width) * size_t(page.height));
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = page.get_at(int(i));
    const std::vector<uint8_t> png = encode_png_indexed4(page.width, page.height, palette, indexes);
    return !png.empty() && write_file_bytes(path, png);
}

bool decode_png_rgb(const std::vector<uint8_t>& png, PngColours& picture, std::string& error)
{
    picture = PngColours{};
    PngReading reading(png);
    if (!decode(png, Samples::rgb, reading, picture.rgb, error)) {
        picture.rgb.clear();
        return false;
    }
    picture.width = reading.width;
    picture.height = reading.height;
    return true;
}

bool decode_png_indexes(const std::vector<uint8_t>& png, PngIndexes& picture, std::string& error)
{
    picture = PngIndexes{};
    PngReading reading(png);
    if (!decode(png, Samples::indexes, reading, picture.indexes, error)) {
        picture.indexes.clear();
        return false;
    }
    picture.width = reading.width;
    picture.height = reading.height;
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(reading.png, reading.info, &entries, &count) != 0)
        for (int i = 0; i < count; ++i) picture.palette.push_back(Rgb{entries[i].red, entries[i].green, entries[i].blue});
    return true;
}

bool read_png_rgb(const std::string& path, PngColours& picture, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes, error)) return false;
    if (decode_png_rgb(bytes, picture, error)) return true;
    error = path + ": " + error;
    return false;
}

bool read_png_indexes(const std::string& path, PngIndexes& picture, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes, error)) return false;
    if (decode_png_indexes(bytes, picture, error)) return true;
    error = path + ": " + error;
    return false;
}

bool write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

std::vector<uint8_t> read_file_bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
