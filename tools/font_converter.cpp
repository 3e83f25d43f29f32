// font_converter: turns a PSF console font (version 1 or 2, 8 pixels wide,
// 16 rows high, with a Unicode table) into the C++ source of the runtime's
// font, `const uint8_t font_8x16[256][16]`, in code-page-437 order.
//
// Usage: font_converter OUTPUT.cpp FONT.psf [FALLBACK.psf...]
//
// Console fonts are ordered for the console, not for code page 437, so each
// byte 0-255 is mapped to its code-page-437 character and the glyph that the
// first font's Unicode table gives that character is taken, else the next
// font's; a byte whose character no font has gets a blank glyph (byte 0 is
// blank by definition). The count of bytes found is printed so that a poor
// choice of fonts shows in the build.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The character that each byte of code page 437 shows (0: none).
constexpr uint32_t cp437_unicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr int glyph_width = 8;
constexpr int glyph_height = 16;

struct PsfFont {
    uint32_t glyph_count = 0;
    uint32_t bytes_per_glyph = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* glyphs = nullptr;
    std::map<uint32_t, uint32_t> glyph_of_character;   // first glyph wins
};

uint32_t read_le32(const std::vector<uint8_t>& data, size_t at)
{
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
           uint32_t(data[at + 3]) << 24;
}

void note_character(PsfFont& font, uint32_t character, uint32_t glyph)
{
    font.glyph_of_character.emplace(character, glyph);
}

// PSF1: 2-byte little-endian code points per glyph; 0xFFFE starts the
// combining sequences (skipped), 0xFFFF ends the glyph's entry.
bool read_psf1_table(const std::vector<uint8_t>& data, size_t at, PsfFont& font)
{
    for (uint32_t glyph = 0; glyph < font.glyph_count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > data.size()) return false;
            const uint32_t value = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8;
            at += 2;
            if (value == 0xFFFF) break;
            if (value == 0xFFFE) in_sequence = true;
            else if (!in_sequence) note_character(font, value, glyph);
        }
    }
    return true;
}

// PSF2: UTF-8 characters per glyph; 0xFE starts the combining sequences
// (skipped), 0xFF ends the glyph's entry.
bool read_psf2_table(const std::vector<uint8_t>& data, size_t at, PsfFont& font)
{
    for (uint32_t glyph = 0; glyph < font.glyph_count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (at >= data.size()) return false;
            const uint8_t lead = data[at];
            if (lead == 0xFF) { ++at; break; }
            if (lead == 0xFE) { in_sequence = true; ++at; continue; }
            int extra = 0;
            uint32_t character = lead;
            if (lead >= 0xF0) { extra = 3; character = lead & 0x07; }
            else if (lead >= 0xE0) { extra = 2; character = lead & 0x0F; }
            else if (lead >= 0xC0) { extra = 1; character = lead & 0x1F; }
            if (at + 1 + extra > data.size()) return false;
            for (int k = 1; k <= extra; ++k) character = character << 6 | (data[at + k] & 0x3F);
            at += 1 + extra;
            if (!in_sequence) note_character(font, character, glyph);
        }
    }
    return true;
}

bool parse_psf(const std::vector<uint8_t>& data, PsfFont& font, std::string& error)
{
    size_t glyphs_at = 0;
    bool has_table = false;
    bool version2 = false;
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        const uint8_t mode = data[2];
        font.glyph_count = (mode & 0x01) ? 512 : 256;
        font.bytes_per_glyph = data[3];
        font.width = 8;
        font.height = data[3];
        has_table = (mode & 0x06) != 0;
        glyphs_at = 4;
    } else if (data.size() >= 32 && read_le32(data, 0) == 0x864AB572) {
        version2 = true;
        glyphs_at = read_le32(data, 8);
        has_table = (read_le32(data, 12) & 0x01) != 0;
        font.glyph_count = read_le32(data, 16);
        font.bytes_per_glyph = read_le32(data, 20);
        font.height = read_le32(data, 24);
        font.width = read_le32(data, 28);
    } else {
        error = "not a PSF font";
        return false;
    }
    if (font.width != glyph_width || font.height != glyph_height ||
        font.bytes_per_glyph != glyph_height) {
        error = "the font is " + std::to_string(font.width) + " x " + std::to_string(font.height) +
                "; an 8 x 16 font is needed";
        return false;
    }
    const size_t table_at = glyphs_at + size_t(font.glyph_count) * font.bytes_per_glyph;
    if (font.glyph_count == 0 || table_at > data.size()) {
        error = "the font file is cut short";
        return false;
    }
    if (!has_table) {
        error = "the font has no Unicode table";
        return false;
    }
    font.glyphs = data.data() + glyphs_at;
    const bool table_ok = version2 ? read_psf2_table(data, table_at, font)
                                   : read_psf1_table(data, table_at, font);
    if (!table_ok) {
        error = "the font's Unicode table is cut short";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: font_converter OUTPUT.cpp FONT.psf [FALLBACK.psf...]\n");
        return 2;
    }
    // Every font is read before any glyph is taken, so the data outlive the
    // glyph pointers.
    std::vector<std::vector<uint8_t>> files;
    std::vector<PsfFont> fonts;
    for (int arg = 2; arg < argc; ++arg) {
        std::ifstream in(argv[arg], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "font_converter: cannot read %s\n", argv[arg]);
            return 1;
        }
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (size_t k = 0; k < files.size(); ++k) {
        PsfFont font;
        std::string error;
        if (!parse_psf(files[k], font, error)) {
            std::fprintf(stderr, "font_converter: %s: %s\n", argv[k + 2], error.c_str());
            return 1;
        }
        fonts.push_back(std::move(font));
    }

    std::string out;
    out += "// Generated by font_converter from PSF console fonts: do not edit.\n";
    out += "// 256 glyphs of 8 x 16 in code-page-437 order; bit 7 is the left pixel.\n";
    out += "#include <cstdint>\n\nextern const uint8_t font_8x16[256][16] = {\n";
    int found = 0;
    std::string missing;
    for (int byte = 0; byte < 256; ++byte) {
        // The first font that has the character gives its glyph.
        const uint8_t* glyph = nullptr;
        for (const PsfFont& font : fonts) {
            const auto it = font.glyph_of_character.find(cp437_unicode[byte]);
            if (byte == 0 || it == font.glyph_of_character.end()) continue;
            glyph = font.glyphs + size_t(it->second) * font.bytes_per_glyph;
            break;
        }
        if (glyph != nullptr) ++found;
        else if (byte != 0) missing += " " + std::to_string(byte);
        out += "    {";
        for (int row = 0; row < glyph_height; ++row) {
            char cell[8];
            std::snprintf(cell, sizeof cell, "0x%02X", glyph != nullptr ? glyph[row] : 0);
            out += cell;
            if (row + 1 < glyph_height) out += ", ";
        }
        char note[16];
        std::snprintf(note, sizeof note, "},  // %d\n", byte);
        out += note;
    }
    out += "};\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out;
    if (!file.flush()) {
        std::fprintf(stderr, "font_converter: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("font_converter: %d of 255 code-page-437 characters found\n", found);
    if (!missing.empty()) std::printf("font_converter: blank glyphs for bytes%s\n", missing.c_str());
    return 0;
}
