#include "gui/toolkit/window.h"

#include "gui/toolkit/framestats.h"
#include "gui/toolkit/image.h"
#include "gui/toolkit/input.h"
#include "gui/toolkit/ops.h"
#include "gui/toolkit/text.h"
#include "platform/cputime.h"
#include "platform/memory.h"

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GL/glext.h>  // constants beyond OpenGL 1.1 (gl.h holds only those on Windows)
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace korvane::gui::toolkit {

namespace {

std::string keyName(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return std::string(1, char('A' + key - GLFW_KEY_A));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return std::string(1, char('0' + key - GLFW_KEY_0));
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
    switch (key) {
    case GLFW_KEY_COMMA: return ",";
    case GLFW_KEY_PERIOD: return ".";
    case GLFW_KEY_SLASH: return "/";
    case GLFW_KEY_MINUS: return "-";
    case GLFW_KEY_EQUAL: return "=";
    case GLFW_KEY_SEMICOLON: return ";";
    case GLFW_KEY_APOSTROPHE: return "'";
    case GLFW_KEY_LEFT_BRACKET: return "[";
    case GLFW_KEY_RIGHT_BRACKET: return "]";
    case GLFW_KEY_BACKSLASH: return "\\";
    case GLFW_KEY_GRAVE_ACCENT: return "`";
    case GLFW_KEY_ESCAPE: return "Escape";
    case GLFW_KEY_ENTER: case GLFW_KEY_KP_ENTER: return "Enter";
    case GLFW_KEY_TAB: return "Tab";
    case GLFW_KEY_SPACE: return "Space";
    case GLFW_KEY_BACKSPACE: return "Backspace";
    case GLFW_KEY_DELETE: return "Delete";
    case GLFW_KEY_UP: return "Up";
    case GLFW_KEY_DOWN: return "Down";
    case GLFW_KEY_LEFT: return "Left";
    case GLFW_KEY_RIGHT: return "Right";
    case GLFW_KEY_HOME: return "Home";
    case GLFW_KEY_END: return "End";
    case GLFW_KEY_PAGE_UP: return "PageUp";
    case GLFW_KEY_PAGE_DOWN: return "PageDown";
    default: return "";
    }
}

uint8_t mods(int m) {
    uint8_t out = ModNone;
    if (m & GLFW_MOD_CONTROL) out |= ModCtrl;
    if (m & GLFW_MOD_SHIFT) out |= ModShift;
    if (m & GLFW_MOD_ALT) out |= ModAlt;
    if (m & GLFW_MOD_SUPER) out |= ModSuper;
    return out;
}

double threadCPU() { return std::chrono::duration<double>(platform::ThreadCPUTime()).count(); }

GLuint newTexture() {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return tex;
}

void* createTexture(int w, int h, const uint8_t* rgba) {
    GLuint tex = newTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return reinterpret_cast<void*>(static_cast<intptr_t>(tex));
}

// One red channel read back as (1, 1, 1, red): the toolkit's shader multiplies it by the vertex colour as it
// would an RGBA white-with-alpha texture.
void* createAlphaTexture(int w, int h, const uint8_t* alpha) {
    GLuint tex = newTexture();
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    return reinterpret_cast<void*>(static_cast<intptr_t>(tex));
}

void destroyTexture(void* tex) {
    GLuint t = GLuint(reinterpret_cast<intptr_t>(tex));
    glDeleteTextures(1, &t);
}

// The shortest time between two frames that only animations asked for: 60 a second.
constexpr auto kAnimationFrame = std::chrono::microseconds(16667);

const TextureBackend kTextures{&createTexture, &createAlphaTexture, &destroyTexture};

}  // namespace

struct Window::Impl {
    WindowOptions opts;
    GLFWwindow* win = nullptr;
    ImGuiContext* imgui = nullptr;
    Source source;
    std::vector<HitRegion> hits;
    std::mutex mu;
    std::vector<KeyEvent> keys;  // arrived since the last frame
    std::atomic<bool> invalidated{true}, closing{false}, raising{false};
    int inputFrames = 2;  // frames still owed to recent input
    bool iconified = false;
    std::atomic<uint64_t> frames{0};
    double cpu = 0;
    FrameStats stats;
    bool baked = false;  // glyphs were baked since the heap was last trimmed
    uint64_t trimmedAtFrame = 0;
    std::chrono::steady_clock::time_point trimmedAt;
    std::chrono::steady_clock::time_point lastFrame;  // when the last frame began
    float scale = 1;

    static Impl* of(GLFWwindow* w) { return static_cast<Impl*>(glfwGetWindowUserPointer(w)); }
    void poke() { inputFrames = 2; }
    bool shown() const { return !iconified && glfwGetWindowAttrib(win, GLFW_VISIBLE); }
    void raise();
    void trimHeap();
    // One frame: laid out into the toolkit's draw lists, then drawn.
    void layout(const std::function<void(LayoutContext)>& fn);
    void draw();
    base::Error capture(int w, int h);
};

base::Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& opts) {
    if (!glfwInit()) {
        const char* why = nullptr;
        glfwGetError(&why);
        return base::Errorf("create window: {}", why ? why : "no display");
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_FALSE);
    auto impl = std::make_unique<Impl>();
    impl->opts = opts;
    float scale = opts.Scale;
    if (scale <= 0) {
        float ys = 1;
        if (GLFWmonitor* m = glfwGetPrimaryMonitor()) glfwGetMonitorContentScale(m, &scale, &ys);
        if (scale <= 0) scale = 1;
    }
    impl->scale = scale;
    impl->win = glfwCreateWindow(RoundPx(opts.Width * scale), RoundPx(opts.Height * scale), opts.Title.c_str(),
                                 nullptr, nullptr);
    if (!impl->win) {
        const char* why = nullptr;
        glfwGetError(&why);
        return base::Errorf("create window: {}", why ? why : "unknown reason");
    }
    GLFWwindow* w = impl->win;
    if (opts.MinWidth > 0 || opts.MinHeight > 0) {
        glfwSetWindowSizeLimits(w, RoundPx(opts.MinWidth * scale), RoundPx(opts.MinHeight * scale), GLFW_DONT_CARE,
                                GLFW_DONT_CARE);
    }
    glfwSetWindowUserPointer(w, impl.get());
    glfwMakeContextCurrent(w);
    glfwSwapInterval(1);

    // Our callbacks first: the toolkit's backend installs its own and calls ours from them.
    glfwSetKeyCallback(w, [](GLFWwindow* w, int key, int, int action, int m) {
        Impl* s = Impl::of(w);
        s->poke();
        if (action == GLFW_REPEAT) return;
        std::string name = keyName(key);
        if (name.empty()) return;
        std::lock_guard lock(s->mu);
        s->keys.push_back({std::move(name), mods(m), action == GLFW_PRESS});
    });
    glfwSetCharCallback(w, [](GLFWwindow* w, unsigned) { Impl::of(w)->poke(); });
    glfwSetMouseButtonCallback(w, [](GLFWwindow* w, int, int, int) { Impl::of(w)->poke(); });
    glfwSetScrollCallback(w, [](GLFWwindow* w, double, double) { Impl::of(w)->poke(); });
    glfwSetCursorPosCallback(w, [](GLFWwindow* w, double, double) { Impl::of(w)->poke(); });
    glfwSetCursorEnterCallback(w, [](GLFWwindow* w, int) { Impl::of(w)->poke(); });
    glfwSetWindowFocusCallback(w, [](GLFWwindow* w, int) { Impl::of(w)->poke(); });
    glfwSetFramebufferSizeCallback(w, [](GLFWwindow* w, int, int) { Impl::of(w)->poke(); });
    glfwSetWindowRefreshCallback(w, [](GLFWwindow* w) { Impl::of(w)->poke(); });
    glfwSetWindowIconifyCallback(w, [](GLFWwindow* w, int iconified) {
        Impl* s = Impl::of(w);
        s->iconified = iconified == GLFW_TRUE;
        s->poke();
    });
    if (opts.Scale <= 0) {
        // Moved to a monitor of another scale: every dp and sp follows on the next frame.
        glfwSetWindowContentScaleCallback(w, [](GLFWwindow* w, float xs, float) {
            Impl* s = Impl::of(w);
            if (xs > 0) s->scale = xs;
            s->poke();
        });
    }

    IMGUI_CHECKVERSION();
    impl->imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigInputTextCursorBlink = false;  // a blinking caret would keep an idle window drawing
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;  // thick strokes stay smooth without the texture trick
    ImGui_ImplGlfw_InitForOpenGL(w, true);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    SetTextureBackend(&kTextures);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
    if (impl_->opts.Text) impl_->opts.Text->Release();  // its textures go with this context
    SetTextureBackend(nullptr);
    ImGui::SetCurrentContext(impl_->imgui);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(impl_->imgui);
    glfwDestroyWindow(impl_->win);
    glfwTerminate();
    platform::TrimHeap();  // nothing of the window stays behind
}

void Window::Invalidate() {
    impl_->invalidated = true;
    glfwPostEmptyEvent();
}

void Window::Close() {
    impl_->closing = true;
    glfwPostEmptyEvent();
}

void Window::Raise() {
    impl_->raising = true;
    glfwPostEmptyEvent();
}

uint64_t Window::Frames() const { return impl_->frames; }
double Window::FrameCPUSeconds() const { return impl_->cpu; }

base::Error Window::Run(const std::function<void(LayoutContext)>& fn) {
    Impl& s = *impl_;
    ImGui::SetCurrentContext(s.imgui);
    while (!glfwWindowShouldClose(s.win) && !s.closing) {
        if (s.raising.exchange(false)) s.raise();
        bool capturing = !s.opts.CapturePath.empty();
        bool want = s.invalidated || s.inputFrames > 0 || s.source.FrameRequested() || capturing;
        // Minimised or hidden, nothing is drawn, whatever asks: the requests wait for the window to show again.
        if (want && !capturing && !s.shown()) want = false;
        // Frames asked for by animations alone come at most at a display's rate: without a vertical sync to
        // wait for (a virtual or remote display) they would take all the time the processor has.
        if (want && !capturing && !s.invalidated && s.inputFrames == 0) {
            auto wait = s.lastFrame + kAnimationFrame - std::chrono::steady_clock::now();
            if (wait > std::chrono::milliseconds(1)) {
                glfwWaitEventsTimeout(std::chrono::duration<double>(wait).count());
                continue;  // input or a request may have come meanwhile
            }
        }
        if (want) {
            glfwPollEvents();
        } else {
            s.trimHeap();
            glfwWaitEvents();
            continue;  // decide again with what the events brought
        }
        s.invalidated = false;
        if (s.inputFrames > 0) s.inputFrames--;
        s.lastFrame = std::chrono::steady_clock::now();
        double t0 = threadCPU();
        s.layout(fn);
        // The first frame shown carries its text: the sizes it asked for are baked and it is laid out again.
        if (s.frames == 0 && s.opts.Text && s.opts.Text->Pending()) s.layout(fn);
        s.draw();
        s.cpu += threadCPU() - t0;
        uint64_t n = ++s.frames;
        int fw = 0, fh = 0;
        glfwGetFramebufferSize(s.win, &fw, &fh);
        if (capturing && int(n) >= std::max(1, s.opts.CaptureAfter)) {
            base::Error err = s.capture(fw, fh);
            glfwSwapBuffers(s.win);
            return err;
        }
        glfwSwapBuffers(s.win);
        s.stats.Publish(n, s.cpu);
    }
    return {};
}

void Window::Impl::layout(const std::function<void(LayoutContext)>& fn) {
    ImGuiIO& io = ImGui::GetIO();
    if (opts.Text && opts.Text->Commit()) baked = true;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();

    Source::Pointer p;
    if (ImGui::IsMousePosValid()) p.Pos = {io.MousePos.x, io.MousePos.y};
    p.Down = io.MouseDown[0];
    p.Clicked = io.MouseClicked[0];
    p.Released = io.MouseReleased[0];
    p.Wheel = -io.MouseWheel * 48 * scale;
    std::vector<KeyEvent> k;
    {
        std::lock_guard lock(mu);
        k.swap(keys);
    }
    source.ClearFrameRequest();
    source.BeginFrame(hits, p, std::move(k));

    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##root", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav);
    {
        RectF viewport{{0, 0}, {io.DisplaySize.x, io.DisplaySize.y}};
        Ops ops(ImGui::GetWindowDrawList(), viewport);
        LayoutContext gtx;
        gtx.Constraints = Constraints::Exact({int(io.DisplaySize.x), int(io.DisplaySize.y)});
        gtx.Metric = {scale, scale};
        gtx.Now = FrameClock::now();
        gtx.Source = &source;
        gtx.Ops = &ops;
        fn(gtx);
        if (opts.Text && opts.Text->Pending()) invalidated = true;  // text drawn with stand-ins: bake, draw again
        hits = ops.Hits();
        source.SetMarkers(ops.Markers());
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (source.PointerCursor() == Cursor::Hand) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (source.PointerCursor() == Cursor::Text) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    ImGui::Render();
}

void Window::Impl::draw() {
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(win, &fw, &fh);
    glViewport(0, 0, fw, fh);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glDisable(GL_STENCIL_TEST);
}

void Window::Impl::raise() {
    if (iconified) glfwRestoreWindow(win);
    glfwShowWindow(win);
    glfwFocusWindow(win);
    poke();
}

// What a burst of frames freed (glyph bakes, decoded images, the driver's buffers) goes back to the system
// as the window goes idle: at once after a bake, otherwise at most every ten seconds, as trimming costs about
// a millisecond.
void Window::Impl::trimHeap() {
    auto now = std::chrono::steady_clock::now();
    if (frames == trimmedAtFrame || (!baked && now - trimmedAt < std::chrono::seconds(10))) return;
    platform::TrimHeap();
    baked = false;
    trimmedAtFrame = frames;
    trimmedAt = now;
}

base::Error Window::Impl::capture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Bottom-up rows to top-down, opaque.
    std::vector<uint8_t> out(px.size());
    for (int y = 0; y < h; y++) {
        std::copy_n(px.data() + size_t(h - 1 - y) * size_t(w) * 4, size_t(w) * 4, out.data() + size_t(y) * size_t(w) * 4);
    }
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    if (!stbi_write_png(opts.CapturePath.c_str(), w, h, 4, out.data(), w * 4)) {
        return base::Errorf("write {}: cannot write the image", opts.CapturePath);
    }
    return {};
}

}  // namespace korvane::gui::toolkit
