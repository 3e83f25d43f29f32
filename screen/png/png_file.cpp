// PNG pictures written and read without a compression library: the image
// data goes into stored (uncompressed) deflate blocks, with the CRC-32 of
// every chunk and the Adler-32 of the zlib stream computed here.
#include "png/png_dump.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

const std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

uint32_t crc32_of(const uint8_t* data, size_t size)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t adler32_of(const std::vector<uint8_t>& data)
{
    constexpr uint32_t modulus = 65521;
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % modulus;
        b = (b + a) % modulus;
    }
    return (b << 16) | a;
}

void put_u32_be(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

uint32_t get_u32_be(const std::vector<uint8_t>& in, size_t at)
{
    return (uint32_t(in[at]) << 24) | (uint32_t(in[at + 1]) << 16) | (uint32_t(in[at + 2]) << 8) | in[at + 3];
}

void put_chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    put_u32_be(out, uint32_t(data.size()));
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32_be(out, crc32_of(out.data() + type_at, 4 + data.size()));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out{0x78, 0x01};
    size_t at = 0;
    do {
        const size_t length = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);   // BFINAL, BTYPE 00
        out.push_back(uint8_t(length));
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(~length));
        out.push_back(uint8_t(~length >> 8));
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    } while (at < raw.size());
    put_u32_be(out, adler32_of(raw));
    return out;
}

// PNG limits a side to 2^31 - 1; keep the whole picture well within memory sizes.
bool sizes_fit(int width, int height, size_t bytes_per_pixel)
{
    return width > 0 && height > 0 &&
           size_t(width) <= std::numeric_limits<uint32_t>::max() / bytes_per_pixel / size_t(height);
}

// The picture from its scan lines (filter bytes included), header fields and
// optional palette.
std::vector<uint8_t> encode_png(int width, int height, uint8_t bit_depth, uint8_t colour_type,
                                const std::vector<uint8_t>& palette, const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> png(std::begin(signature), std::end(signature));
    std::vector<uint8_t> header;
    put_u32_be(header, uint32_t(width));
    put_u32_be(header, uint32_t(height));
    header.insert(header.end(), {bit_depth, colour_type, 0, 0, 0});   // deflate, no filter, no interlace
    put_chunk(png, "IHDR", header);
    if (!palette.empty()) put_chunk(png, "PLTE", palette);
    put_chunk(png, "IDAT", zlib_stored(raw));
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace

std::vector<uint8_t> encode_png_rgb(int width, int height, const std::vector<uint8_t>& rgb)
{
    if (!sizes_fit(width, height, 3)) return {};
    const size_t row_bytes = size_t(width) * 3;
    if (rgb.size() != row_bytes * size_t(height)) return {};

    std::vector<uint8_t> raw;
    raw.reserve((row_bytes + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // filter: none
        const auto row = rgb.begin() + std::ptrdiff_t(row_bytes * size_t(y));
        raw.insert(raw.end(), row, row + std::ptrdiff_t(row_bytes));
    }
    return encode_png(width, height, 8, 2, {}, raw);
}

std::vector<uint8_t> encode_png_indexed4(int width, int height, const Rgb (&palette)[16],
                                         const std::vector<uint8_t>& indexes)
{
    if (!sizes_fit(width, height, 1) || indexes.size() != size_t(width) * size_t(height)) return {};
    std::vector<uint8_t> raw;
    raw.reserve((size_t(width) / 2 + 2) * size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // filter: none
        const uint8_t* row = indexes.data() + size_t(width) * size_t(y);
        for (int x = 0; x < width; x += 2) {
            const uint8_t right = x + 1 < width ? row[x + 1] & 15 : 0;
            raw.push_back(uint8_t((row[x] & 15) << 4 | right));
        }
    }
    std::vector<uint8_t> plte;
    for (const Rgb& c : palette) plte.insert(plte.end(), {c.r, c.g, c.b});
    return encode_png(width, height, 4, 3, plte, raw);
}

bool write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool write_page_png(const Page& page, const std::string& path)
{
    if (page.pixels == nullptr) return false;
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(page.width) * size_t(page.height) * 3);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const Rgb c = page.palette_rgb(page.get(x, y) & 15);
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    const std::vector<uint8_t> png = encode_png_rgb(page.width, page.height, rgb);
    return !png.empty() && write_file_bytes(path, png);
}

size_t DecodedPng::row_bytes() const
{
    const unsigned channels = colour_type == 2 ? 3 : colour_type == 6 ? 4 : 1;
    return (size_t(width) * channels * bit_depth + 7) / 8;
}

bool decode_png(const std::vector<uint8_t>& png, DecodedPng& picture, std::string& error)
{
    picture = DecodedPng{};
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) {
        error = "not a PNG picture";
        return false;
    }
    bool have_header = false;
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = get_u32_be(png, at);
        if (length > png.size() - at - 12) {
            error = "a chunk runs past the end";
            return false;
        }
        const size_t body = at + 8;
        if (std::memcmp(&png[at + 4], "IHDR", 4) == 0 && length >= 13) {
            picture.width = get_u32_be(png, body);
            picture.height = get_u32_be(png, body + 4);
            picture.bit_depth = png[body + 8];
            picture.colour_type = png[body + 9];
            const bool known = (picture.bit_depth == 8 && (picture.colour_type == 2 || picture.colour_type == 6)) ||
                               (picture.bit_depth == 4 && picture.colour_type == 3);
            if (!known || png[body + 12] != 0) {
                error = "not an 8-bit RGB/RGBA or 4-bit indexed picture without interlace";
                return false;
            }
            have_header = true;
        } else if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
            z.insert(z.end(), png.begin() + std::ptrdiff_t(body), png.begin() + std::ptrdiff_t(body + length));
        }
        at += 12 + size_t(length);
    }
    if (!have_header || picture.width == 0 || picture.height == 0 || picture.width > 65536 ||
        picture.height > 65536) {
        error = "no usable header";
        return false;
    }
    // The zlib stream: stored blocks only.
    std::vector<uint8_t> raw;
    for (size_t at = 2;;) {
        if (at + 5 > z.size() || ((z[at] >> 1) & 3) != 0) {
            error = "image data not in stored deflate blocks";
            return false;
        }
        const bool last = (z[at] & 1) != 0;
        const size_t n = size_t(z[at + 1]) | (size_t(z[at + 2]) << 8);
        if (at + 5 + n > z.size()) {
            error = "image data cut short";
            return false;
        }
        raw.insert(raw.end(), z.begin() + std::ptrdiff_t(at + 5), z.begin() + std::ptrdiff_t(at + 5 + n));
        at += 5 + n;
        if (last) break;
    }
    const size_t stride = picture.row_bytes();
    if (raw.size() != (stride + 1) * picture.height) {
        error = "image data of the wrong length";
        return false;
    }
    picture.rows.reserve(stride * picture.height);
    for (size_t y = 0; y < picture.height; ++y) {
        const uint8_t* line = raw.data() + y * (stride + 1);
        if (line[0] != 0) {
            error = "scan line filters are not read here";
            return false;
        }
        picture.rows.insert(picture.rows.end(), line + 1, line + 1 + stride);
    }
    return true;
}

std::vector<uint8_t> read_file_bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
