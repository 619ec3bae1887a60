/*
 * Holds one process-wide texture backend and lets images make textures through it on demand.
 * Installing a backend gives a new non-zero generation; each image's shared state remembers the
 * generation its cached textures belong to and drops them when it changes. The state keeps decoded
 * RGBA pixels, or for an embedded PNG the bytes to decode them again, and textures keyed by drawn
 * size.
 */
#include "gui/toolkit/image.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <map>
#include <utility>

namespace korvane::gui::toolkit {

namespace {
const TextureBackend* gBackend = nullptr;
uint64_t gGeneration = 0;
uint64_t gNextGeneration = 1;
}  // namespace

void SetTextureBackend(const TextureBackend* backend) {
    gBackend = backend;
    // Generations never repeat, so reinstalling the same backend still invalidates every cache; 0
    // means none.
    gGeneration = backend ? gNextGeneration++ : 0;
}

uint64_t TextureGeneration() { return gGeneration; }

void* CreateTexture(int w, int h, const uint8_t* rgba) {
    return gBackend && gBackend->Create ? gBackend->Create(w, h, rgba) : nullptr;
}

void* CreateAlphaTexture(int w, int h, const uint8_t* alpha) {
    return gBackend && gBackend->CreateAlpha ? gBackend->CreateAlpha(w, h, alpha) : nullptr;
}

void DestroyTexture(void* tex, uint64_t generation) {
    // A non-zero generation equal to the current one implies a backend is installed.
    if (tex && generation != 0 && generation == gGeneration && gBackend->Destroy) gBackend->Destroy(tex);
}

struct Image::State {
    int w = 0, h = 0;
    std::vector<uint8_t> px;       // empty for an embedded PNG between uses
    std::span<const uint8_t> png;  // an embedded PNG's bytes
    uint64_t generation = 0;
    std::map<std::pair<int, int>, void*> textures;  // by drawn size; {0,0} is the image itself
};

Image Image::FromRGBA(int width, int height, std::vector<uint8_t> pixels) {
    Image img;
    img.s_ = std::make_shared<State>();
    img.s_->w = width;
    img.s_->h = height;
    img.s_->px = std::move(pixels);
    return img;
}

base::Result<Image> Image::DecodePNG(std::span<const uint8_t> data) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels yields RGBA whatever the PNG's colour type; n receives the original
    // count.
    unsigned char* px = stbi_load_from_memory(data.data(), int(data.size()), &w, &h, &n, 4);
    if (!px) return base::Errorf("not a valid PNG: {}", stbi_failure_reason());
    std::vector<uint8_t> pixels(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return FromRGBA(w, h, std::move(pixels));
}

base::Result<Image> Image::EmbeddedPNG(std::span<const uint8_t> data) {
    auto img = DecodePNG(data);
    if (img) img->s_->png = data;  // the pixels serve the first texture, then go
    return img;
}

int Image::Width() const { return s_ ? s_->w : 0; }
int Image::Height() const { return s_ ? s_->h : 0; }

std::span<const uint8_t> Image::Pixels() const {
    if (!s_) return {};
    if (s_->px.empty() && !s_->png.empty()) {
        if (auto img = DecodePNG(s_->png)) s_->px = std::move(img->s_->px);
    }
    return s_->px;
}

void* Image::Texture(int w, int h) const {
    if (Empty() || TextureGeneration() == 0) return nullptr;
    State& s = *s_;
    if (s.generation != TextureGeneration()) {
        s.textures.clear();  // the old context took its textures with it
        s.generation = TextureGeneration();
    }
    // Shrinking by more than a third: a 300×300 image drawn at 199×199 gives 597 < 600 and a copy
    // keyed {199,199}; at 200×200, 600 < 600 fails and the image itself, key {0,0}, is used.
    // Enlarging or a zero size also uses {0,0}.
    bool resample = w > 0 && h > 0 && (w * 3 < s.w * 2 || h * 3 < s.h * 2);
    std::pair<int, int> key = resample ? std::pair{w, h} : std::pair{0, 0};
    if (auto it = s.textures.find(key); it != s.textures.end()) return it->second;
    std::vector<uint8_t> decoded;  // an embedded PNG's pixels, for this texture only
    const uint8_t* px = s.px.data();
    if (s.px.empty()) {
        auto img = DecodePNG(s.png);
        if (!img) return nullptr;
        decoded = std::move(img->s_->px);
        px = decoded.data();
    }
    void* tex = nullptr;
    if (!resample) {
        tex = CreateTexture(s.w, s.h, px);
    } else {
        std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
        stbir_resize_uint8_generic(px, s.w, s.h, 0, out.data(), w, h, 0, 4, 3, 0, STBIR_EDGE_CLAMP,
                                   STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr);
        tex = CreateTexture(w, h, out.data());
    }
    // A null texture is kept too, so that size is not tried again in this generation.
    s.textures.emplace(key, tex);
    // Swapping with an empty vector frees the capacity, which clear would keep.
    if (!s.png.empty()) std::vector<uint8_t>().swap(s.px);  // the bytes can make them again
    return tex;
}

}  // namespace korvane::gui::toolkit
