/*
 * Runs toolkit frames in a private ImGui context with no window. The constructor sets up that
 * context and builds its font atlas, then restores whichever context was current; Frame makes it
 * current and leaves it so. Each Frame feeds Pointer, Typed and Enter to ImGui and the Source,
 * routes the pointer through the hit regions kept from the previous frame, runs the caller's
 * layout in one full-viewport window and collects the drawn vertices. Hover and Click only rewrite
 * Pointer for the next Frame.
 */
#include "gui/toolkit/headless.h"

#include "gui/toolkit/text.h"

#include <imgui.h>

namespace korvane::gui::toolkit {

namespace {
constexpr int kEnterKey = 257;  // any free index of the toolkit's key array
}  // namespace

Headless::Headless(int w, int h, float scale, Shaper* text) : w_(w), h_(h), scale_(scale), text_(text) {
    ImGuiContext* prev = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = {float(w), float(h)};
    io.DeltaTime = 1.0f / 60;
    io.KeyMap[ImGuiKey_Enter] = kEnterKey;
    if (text_) text_->Commit();
    unsigned char* px = nullptr;
    int tw = 0, th = 0;
    // Builds the font atlas; the pixels are not used, but ImGui needs a built atlas before
    // NewFrame.
    io.Fonts->GetTexDataAsRGBA32(&px, &tw, &th);
    if (prev) ImGui::SetCurrentContext(prev);
}

Headless::~Headless() { ImGui::DestroyContext(ctx_); }

void Headless::Hover(PointF p) {
    Pointer = {};
    Pointer.Pos = p;
}

void Headless::Click(PointF p) {
    Pointer = {};
    Pointer.Pos = p;
    // Clicked and Released in one frame make BeginFrame press and click the hovered region at
    // once; that region must be in the previous frame's hits, so a click before any Frame has run
    // lands nowhere.
    Pointer.Clicked = true;
    Pointer.Released = true;
}

const std::vector<HitRegion>& Headless::Frame(const std::function<void(LayoutContext)>& fn, FrameTime now) {
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    if (text_) text_->Commit();
    io.MousePos = {Pointer.Pos.X, Pointer.Pos.Y};
    io.MouseDown[0] = Pointer.Down || Pointer.Clicked;
    if (!Typed.empty()) io.AddInputCharactersUTF8(Typed.c_str());
    Typed.clear();
    io.KeysDown[kEnterKey] = Enter;
    Enter = false;
    ImGui::NewFrame();
    // Cleared before layout, so FrameRequested afterwards reports only this frame's requests.
    source_.ClearFrameRequest();
    source_.BeginFrame(hits_, Pointer, std::move(Keys));
    Keys.clear();
    // Clicked, Released and Wheel last one frame; Pos and Down carry over.
    Pointer.Clicked = Pointer.Released = false;
    Pointer.Wheel = 0;

    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##root", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav);
    {
        // Ops lives in this block so its destructor, which compacts the commands, runs before End.
        Ops ops(ImGui::GetWindowDrawList(), {{0, 0}, {float(w_), float(h_)}});
        LayoutContext gtx;
        gtx.Constraints = Constraints::Exact({w_, h_});
        gtx.Metric = {scale_, scale_};
        gtx.Now = now;
        gtx.Source = &source_;
        gtx.Ops = &ops;
        fn(gtx);
        hits_ = ops.Hits();
        source_.SetMarkers(ops.Markers());
        vertices_.clear();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // In drawing order, each once: recordings thrown away leave vertices no command draws.
        std::vector<bool> seen(size_t(dl->VtxBuffer.Size), false);
        for (const ImDrawCmd& c : dl->CmdBuffer) {
            for (unsigned i = 0; i < c.ElemCount; i++) {
                size_t v = c.VtxOffset + dl->IdxBuffer[int(c.IdxOffset + i)];
                if (seen[v]) continue;
                seen[v] = true;
                vertices_.push_back({dl->VtxBuffer[int(v)].pos.x, dl->VtxBuffer[int(v)].pos.y});
            }
        }
    }
    ImGui::End();
    ImGui::Render();
    frames_++;
    return hits_;
}

std::vector<PointF> Headless::Vertices() const { return vertices_; }

}  // namespace korvane::gui::toolkit
