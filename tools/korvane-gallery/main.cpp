// korvane-gallery: every widget of the kit in its states, or one screen of the window in a fixed state.
//
//   korvane-gallery [--screen NAME] [--size WxH] [--screenshot FILE] [--frames N] [--scale S]
//                   [--probes FILE] [--still] [--bench-frames N] [--idle SECONDS]
//   korvane-gallery --screens
//
// --screen lays out the window's shell over a fixed snapshot with no service behind it (--screens lists
// the names); --size sets the window's size in dp. --screenshot writes a PNG of the window after N frames
// (default 8) and exits; --probes writes where the checked elements of the widget gallery landed
// ("name x0 y0 x1 y1" per line). --still rests the animations. --bench-frames draws N frames and prints
// the main thread's CPU time per frame; --idle prints how many frames were drawn during SECONDS of doing
// nothing (with the animations at rest).
#include "gallery.h"
#include "screens.h"

#include "gui/toolkit/window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using namespace korvane;

namespace {

struct Args {
    std::string screenshot, probes, screen;
    int frames = 8, benchFrames = 0;
    float scale = 0, idle = 0, width = 0, height = 0;
    bool still = false, list = false;
};

bool parse(int argc, char** argv, Args* a) {
    for (int i = 1; i < argc; i++) {
        std::string k = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (k == "--still" || k == "--screens") {
            (k == "--still" ? a->still : a->list) = true;
            continue;
        }
        if (!(v = value())) return false;
        if (k == "--screenshot") a->screenshot = v;
        else if (k == "--probes") a->probes = v;
        else if (k == "--frames") a->frames = std::atoi(v);
        else if (k == "--scale") a->scale = float(std::atof(v));
        else if (k == "--bench-frames") a->benchFrames = std::atoi(v);
        else if (k == "--idle") a->idle = float(std::atof(v));
        else if (k == "--screen") a->screen = v;
        else if (k == "--size") {
            if (std::sscanf(v, "%fx%f", &a->width, &a->height) != 2 || a->width <= 0 || a->height <= 0) return false;
        } else return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parse(argc, argv, &args)) {
        std::fprintf(stderr, "usage: korvane-gallery [--screen NAME] [--size WxH] [--screenshot FILE] [--frames N] "
                             "[--scale S] [--probes FILE] [--still] [--bench-frames N] [--idle SECONDS]\n"
                             "       korvane-gallery --screens\n");
        return 2;
    }
    if (args.list) {
        for (const auto& p : gallery::ScreenPreviews()) std::printf("%-20s %s\n", p.Name.c_str(), p.About.c_str());
        return 0;
    }
    const gallery::ScreenPreview* preview = nullptr;
    if (!args.screen.empty() && !(preview = gallery::FindScreenPreview(args.screen))) {
        std::fprintf(stderr, "korvane-gallery: no screen named %s (--screens lists them)\n", args.screen.c_str());
        return 2;
    }
    auto th = gui::theme::New();
    if (!th) {
        std::fprintf(stderr, "korvane-gallery: %s\n", th.error().Text().c_str());
        return 1;
    }
    (*th)->ReduceMotion = args.still || args.idle > 0;
    gui::toolkit::WindowOptions opts;
    opts.Title = preview ? "Korvane — " + preview->Name : "Korvane widget gallery";
    opts.Width = preview ? preview->Width : 1280;
    opts.Height = preview ? preview->Height : 820;
    if (args.width > 0) opts.Width = args.width, opts.Height = args.height;
    opts.Scale = args.scale;
    opts.Text = &(*th)->Shaper;
    if (!args.screenshot.empty()) {
        opts.CapturePath = args.screenshot;
        opts.CaptureAfter = args.frames;
    }
    auto win = gui::toolkit::Window::Open(opts);
    if (!win) {
        std::fprintf(stderr, "korvane-gallery: %s\n", win.error().Text().c_str());
        return 1;
    }
    gui::toolkit::Window& w = **win;
    (*th)->Prepare({args.scale > 0 ? args.scale : 1, args.scale > 0 ? args.scale : 1});
    gallery::Gallery g(**th);
    std::unique_ptr<gui::screen::Shell> shell;
    if (preview) shell = gallery::PreviewShell(**th, *preview, gui::toolkit::FrameClock::now());

    std::jthread watcher;
    int drawn = 0;
    uint64_t idleStart = 0, idleEnd = 0;
    if (args.idle > 0) {
        watcher = std::jthread([&] {
            // Settled: no frame for half a second (fonts baked, layout converged).
            for (uint64_t last = ~0ull; last != w.Frames();) {
                last = w.Frames();
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            idleStart = w.Frames();
            std::this_thread::sleep_for(std::chrono::duration<float>(args.idle));
            idleEnd = w.Frames();
            w.Close();
        });
    }
    double cpuBefore = 0;
    base::Error err = w.Run([&](gui::toolkit::LayoutContext gtx) {
        if (shell) {
            shell->Layout(gtx, gtx.Now);
        } else {
            g.Frame(gtx);
        }
        drawn++;
        if (args.benchFrames > 0) {
            if (drawn == 10) cpuBefore = w.FrameCPUSeconds();  // past the warm-up (font baking)
            if (drawn >= 10 + args.benchFrames) w.Close();
            w.Invalidate();
        }
    });
    if (err) {
        std::fprintf(stderr, "korvane-gallery: %s\n", err.Text().c_str());
        return 1;
    }
    if (!args.probes.empty()) {
        std::ofstream out(args.probes);
        for (const auto& p : g.Probes()) {
            out << p.Name << ' ' << p.Rect.Min.X << ' ' << p.Rect.Min.Y << ' ' << p.Rect.Max.X << ' ' << p.Rect.Max.Y << '\n';
        }
    }
    if (args.benchFrames > 0) {
        double ms = (w.FrameCPUSeconds() - cpuBefore) * 1000 / std::max(1, drawn - 10);
        std::printf("gallery_frame_cpu_ms %.3f (%d frames)\n", ms, drawn - 10);
    }
    if (args.idle > 0) {
        watcher.join();
        std::printf("gallery_idle_frames %llu in %.1f s\n", (unsigned long long)(idleEnd - idleStart), double(args.idle));
    }
    return 0;
}
