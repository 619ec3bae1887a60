// What every screen of the window shares: the per-frame context (Ctx), navigation between the two pages of
// the main screen (Nav), the way screens start controller actions (do_), and a few small layout helpers.
//
// Screens are immediate-mode: each frame they lay their widgets out again from the snapshot in Ctx. Only
// input and animation state (pressables, dialogs, scroll positions, animation clocks) lives in the screen
// values, which the shell keeps for the life of the process. Within a frame a screen first reads its clicks
// and acts on them, then draws.
#pragma once

#include "base/context.h"
#include "gui/app/controller.h"
#include "gui/app/state.h"
#include "gui/kit/dialog.h"
#include "gui/theme/theme.h"
#include "gui/toolkit/context.h"
#include "gui/toolkit/layout.h"

#include <functional>

namespace korvane::gui::screen {

using toolkit::Dimensions;

// Moves between the home page and the settings page of the main screen.
class Nav {
public:
    virtual void ShowHome() = 0;
    virtual void ShowSettings() = 0;

protected:
    ~Nav() = default;
};

// Where controller actions run: each on a task of its own, with the context they are given.
struct Runner {
    // Starts a task; empty: a detached thread.
    std::function<void(std::function<void()>)> Spawn;
    // The actions' context. The program cancels it only once it is ending, so that no request outlives it.
    base::Context Ctx = base::Background();
};

// The per-frame context of every screen.
struct Ctx {
    theme::Theme& Th;
    toolkit::LayoutContext Gtx;
    // The snapshot taken at the start of this frame; screens never read the controller's live state.
    const app::State& State;
    // The target of actions; absent when the shell shows a fixed snapshot.
    app::Controller* Ctl = nullptr;
    // Opens the shell's disconnect confirmation; may be empty.
    std::function<void()> confirmDisconnect;
    // The frame's time: every time-dependent text and animation of the frame uses it.
    toolkit::FrameTime Now;
    Nav* nav = nullptr;
    Runner* runner = nullptr;

    void OpenSettings() const {
        if (nav) nav->ShowSettings();
    }
    // The account is shown on the settings page.
    void OpenAccount() const { OpenSettings(); }
    void GoHome() const {
        if (nav) nav->ShowHome();
    }
    void ConfirmDisconnect() const {
        if (confirmDisconnect) confirmDisconnect();
    }
    // The same context laid out under another toolkit context.
    Ctx With(toolkit::LayoutContext gtx) const {
        Ctx c = *this;
        c.Gtx = gtx;
        return c;
    }
};

// A controller action: the method to call and the context to call it with.
using Action = std::function<void(app::Controller&, const base::Context&)>;

// Starts the action on a task of its own and returns at once, so that drawing never waits for the service.
// Without a controller nothing happens. (`do` itself is a keyword.)
void do_(const Ctx& ctx, Action action);

// Fills in a confirmation dialog: its icon in a tint, title, message and two actions.
void confirmation(kit::Dialog& d, const toolkit::VectorIcon& icon, toolkit::NRGBA tint, std::string title, std::string message,
                  kit::DialogAction primary, kit::DialogAction second);

// Takes no room beyond the minimum constraints: as a flexed child it is an empty filler.
Dimensions spacer(toolkit::LayoutContext gtx);
// A flexed spacer: pushes its neighbours apart.
toolkit::FlexChild filler();
// A vertical flex, free space at the end, the children placed across by a.
toolkit::Flex column(toolkit::Alignment a = toolkit::Alignment::Start);
// A horizontal flex, free space at the end, the children centred vertically unless said otherwise.
toolkit::Flex row(toolkit::Alignment a = toolkit::Alignment::Middle);

// A left-aligned pill-shaped bar of percent × the maximum width ÷ 100 px by height dp, filled Raised; its
// dimensions are the full maximum width by the bar's height.
Dimensions skeletonBar(int percent, float heightDp, toolkit::LayoutContext gtx);

// A copy of gtx whose constraints are exactly width × height px.
toolkit::LayoutContext sizedCtx(int width, int height, toolkit::LayoutContext gtx);

}  // namespace korvane::gui::screen
