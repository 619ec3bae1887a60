// What the home screen says and which colours it uses for a snapshot: pure functions of the snapshot and
// the frame's time, so the rules (countdowns, the connecting texts, the server card's cases) are checked
// without drawing.
#pragma once

#include "gui/app/state.h"
#include "gui/toolkit/context.h"
#include "gui/toolkit/geom.h"
#include "gui/toolkit/vector.h"

#include <string>
#include <string_view>

namespace korvane::gui::screen {

// The status block's headline (in Accent when connected) and its sub-line.
std::string_view headline(const app::State& s);
std::string subLine(const app::State& s, toolkit::FrameTime now);
// The country's name followed by " · disguised as HTTPS", or "Disguised as HTTPS" without a country.
std::string countryLine(const app::State& s);
// "Reconnecting — attempt N…", or with the next try known "Reconnecting — attempt N, next try in Ss": whole
// seconds to it, truncated, and at least 1.
std::string reconnectLine(const ipc::Reconnect& r, toolkit::FrameTime now);

// What the big button shows inside its disc.
struct HeroContent {
    const toolkit::VectorIcon* Icon = nullptr;
    toolkit::NRGBA IconColor;
    std::string Label;
    toolkit::NRGBA LabelColor;
    bool Clock = false;  // the label is the elapsed time, in the monospace family
};
HeroContent heroContent(const app::State& s, toolkit::FrameTime now);
// One of "Securing…", "Disguising traffic…", "Opening channel…", changing on every wall-clock multiple of
// 1.4 s.
std::string_view connectingText(toolkit::FrameTime now);

// The status pill under the big button.
struct Pill {
    toolkit::NRGBA Dot, Text;
    std::string_view Label;
};
Pill statusPill(const app::State& s);

// The server card's location: the flag's code (empty: the VerifiedUser icon), title and subtitle.
struct ServerCard {
    std::string Code, Title, Subtitle;
};
ServerCard serverCard(const app::State& s);

}  // namespace korvane::gui::screen
