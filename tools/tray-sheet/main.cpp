// tray-sheet: draws the notification-area icon at 16, 22 and 32 pixels, without and with the dot, on a dark
// and on a light panel, each pixel enlarged to a square of `scale` pixels, and writes it as one PNG. Other
// artwork (a square PNG) can stand in for the built-in one, to try a drawing before it is built in.
//   tray-sheet OUT.png [scale [ARTWORK.png]]
#include "gui/tray/icon.h"

#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace korvane::gui;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tray-sheet OUT.png [scale [ARTWORK.png]]\n");
        return 2;
    }
    const int scale = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    std::vector<uint8_t> artwork;
    if (argc > 3) {
        std::ifstream in(argv[3], std::ios::binary);
        artwork.assign(std::istreambuf_iterator<char>(in), {});
    }
    const int sizes[] = {16, 22, 32};
    const uint8_t panels[][3] = {{0x20, 0x20, 0x24}, {0xE8, 0xE8, 0xEA}};
    const int pad = 8 * scale, cell = 32 * scale + pad;
    const int width = pad + 6 * cell, height = pad + 2 * cell;
    std::vector<uint8_t> sheet(size_t(width) * size_t(height) * 3);
    for (int row = 0; row < 2; ++row) {
        for (int y = row * cell; y < (row + 1) * cell + (row == 1 ? pad : 0) && y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int k = 0; k < 3; ++k) sheet[(size_t(y) * width + x) * 3 + k] = panels[row][k];
            }
        }
        int col = 0;
        for (bool dot : {false, true}) {
            for (int size : sizes) {
                auto img = artwork.empty() ? tray::iconImage(size, dot) : tray::iconFrom(artwork, size, dot);
                if (!img) {
                    std::fprintf(stderr, "tray-sheet: %s\n", img.error().Text().c_str());
                    return 1;
                }
                const int x0 = pad + col * cell, y0 = pad + row * cell;
                for (int y = 0; y < size * scale; ++y) {
                    for (int x = 0; x < size * scale; ++x) {
                        const uint8_t* p = &img->RGBA[(size_t(y / scale) * size + size_t(x / scale)) * 4];
                        uint8_t* q = &sheet[(size_t(y0 + y) * width + size_t(x0 + x)) * 3];
                        for (int k = 0; k < 3; ++k) q[k] = uint8_t((p[k] * p[3] + q[k] * (255 - p[3])) / 255);
                    }
                }
                ++col;
            }
        }
    }
    if (!stbi_write_png(argv[1], width, height, 3, sheet.data(), width * 3)) {
        std::fprintf(stderr, "tray-sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
