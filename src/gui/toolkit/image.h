// Images: decoded pixels shared by value, turned into GPU textures on first paint.
#pragma once

#include "base/error.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace korvane::gui::toolkit {

class Image {
public:
    Image() = default;
    // Pixels are rows of non-premultiplied RGBA, width × height × 4 bytes.
    static Image FromRGBA(int width, int height, std::vector<uint8_t> pixels);
    // Decodes a PNG of any colour type into RGBA. Errors: "not a valid PNG: <reason>".
    static base::Result<Image> DecodePNG(std::span<const uint8_t> data);
    // A PNG whose bytes last as long as the image (built into the program): decoded now to check it, its
    // pixels kept only until a texture is made from them and decoded again for the next, so no decoded copy
    // stays in memory. Errors: as DecodePNG.
    static base::Result<Image> EmbeddedPNG(std::span<const uint8_t> data);

    int Width() const;
    int Height() const;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    // The RGBA pixels; an embedded PNG is decoded and then keeps them.
    std::span<const uint8_t> Pixels() const;

    // The texture to draw the image at w × h device pixels: the image itself, or a copy resampled with a
    // Catmull-Rom kernel when it would shrink by more than a third (a GPU's linear filter aliases there).
    // Copies are kept per size. Null without a texture backend (headless use) or for an empty image.
    void* Texture(int w, int h) const;

private:
    struct State;
    std::shared_ptr<State> s_;
};

// Creates and deletes GPU textures; the window installs one while its context is current.
struct TextureBackend {
    void* (*Create)(int w, int h, const uint8_t* rgba) = nullptr;
    // A coverage mask of one byte a pixel, sampled as white with that alpha: a quarter of RGBA's memory.
    void* (*CreateAlpha)(int w, int h, const uint8_t* alpha) = nullptr;
    void (*Destroy)(void* tex) = nullptr;
};
// Installs the backend (or none). Textures made through an earlier backend are forgotten, not reused.
void SetTextureBackend(const TextureBackend* backend);
// The current backend's generation (0 when none); textures are valid only within one generation.
uint64_t TextureGeneration();
void* CreateTexture(int w, int h, const uint8_t* rgba);
void* CreateAlphaTexture(int w, int h, const uint8_t* alpha);
// Deletes a texture made in the current generation; textures of an earlier one went with their context.
void DestroyTexture(void* tex, uint64_t generation);

}  // namespace korvane::gui::toolkit
