/*
 * Runs as draw-list callbacks around each shape clip: the push pair raises the stencil one level
 * inside the shape with colour masked, the pop pair lowers it back.
 */
#include "gui/toolkit/stencil.h"

#include <imgui.h>

#include <GL/gl.h>
#include <GL/glext.h>  // constants beyond OpenGL 1.1 (gl.h holds only those on Windows)

namespace korvane::gui::toolkit::stencil {

namespace {
int level(const ImDrawCmd* cmd) { return LevelOf(cmd->UserCallbackData); }
}  // namespace

void PushBegin(const ImDrawList*, const ImDrawCmd* cmd) {
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Only pixels still at level L increment, so overlapping shape triangles raise a pixel once.
    glStencilFunc(GL_EQUAL, level(cmd), 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
}

void PushEnd(const ImDrawList*, const ImDrawCmd* cmd) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, level(cmd) + 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void PopBegin(const ImDrawList*, const ImDrawCmd* cmd) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_EQUAL, level(cmd) + 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
}

void PopEnd(const ImDrawList*, const ImDrawCmd* cmd) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Level 0 has no enclosing clip, so testing stops; otherwise content resumes testing against
    // the enclosing level.
    if (level(cmd) == 0) {
        glDisable(GL_STENCIL_TEST);
    } else {
        glStencilFunc(GL_EQUAL, level(cmd), 0xFF);
    }
}

void Boundary(const ImDrawList*, const ImDrawCmd*) {}

}  // namespace korvane::gui::toolkit::stencil
