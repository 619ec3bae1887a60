// The sign-in screen. Two states, chosen every frame from the snapshot: the invitation, which presents the
// product and offers "Sign In", and the approval, shown while a device sign-in is pending: the code to
// confirm in the browser, the time left, where the sign-in page is, and ways to start again or cancel.
// Every action goes to the controller; the screen itself only copies the code to the clipboard.
#pragma once

#include "gui/kit/dialog.h"
#include "gui/kit/prim.h"
#include "gui/screen/screen.h"

#include <string>
#include <string_view>

namespace korvane::gui::screen {

class Login {
public:
    Dimensions Layout(const Ctx& ctx);
    // Shows "Copied" as if the code had been copied at t.
    void MarkCopied(toolkit::FrameTime t) { copiedAt = t; }

private:
    Dimensions invitation(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions approval(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions codeCard(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions waitingRow(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions actions(const Ctx& ctx, toolkit::LayoutContext gtx);

    kit::Pressable signIn;
    kit::Pressable reopen;
    kit::Pressable copy;
    kit::Pressable cancel;
    kit::Scroll scroll;
    toolkit::FrameTime copiedAt{};  // the zero time: never copied
    kit::Animation spinner;
};

// "This code expires in MM:SS." with the whole minutes and seconds left (fractions dropped), or "This code
// has expired." once nothing is left.
std::string expiryLabel(const base::Time& expiresAt, toolkit::FrameTime now);
// The text with every control character (line breaks included) shown as U+FFFD, so text from the service
// stays on the lines it was given.
std::string printable(std::string_view text);

}  // namespace korvane::gui::screen
