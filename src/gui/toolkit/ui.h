// The toolkit layer: an immediate-mode widget toolkit over Dear ImGui, GLFW and OpenGL 3.
//
// How it works
//   Every frame the window calls the application with a layout context (LayoutContext, "gtx"): the constraints
//   (minimum and maximum size in device pixels), the dp/sp metric, the frame time, the input source and the
//   operation list. A widget is a function of a context: it draws at the current origin and returns its
//   Dimensions. Containers record their children (Macro), measure them, then place them (CallOp) — above
//   anything drawn meanwhile, so a fill can go beneath measured content.
//   Input follows the same frame: widgets register hit regions as they are placed; the next frame routes
//   the pointer through them (topmost first) and delivers hover, press, clicks and the wheel by tag.
//   The window draws only when something asks: input, Invalidate from any thread, or a widget's
//   RequestFrame while an animation runs. Nothing asking means no frames at all.
//
// Headers
//   geom.h      Point, RectF, Constraints, Dimensions, NRGBA, Metric (dp/sp → px, halves away from zero)
//   context.h   LayoutContext ("gtx"), Widget
//   ops.h       Ops, Offset, Macro/CallOp, Clip (rectangle, rounded rectangle, ellipse, path, stroke), paint
//   layout.h    Flex (Rigid/Flexed), Stack, Inset, Align, Spacer
//   input.h     Source: hover/press/click routing, wheel, keys by name and exact modifiers, focus, clipboard
//   widgets.h   Clickable, Bool, Editor (single line), List (lazy, with its Position)
//   text.h      Shaper (family lists, faces, glyph atlases), Label
//   image.h     Image (PNG decode, GPU textures on demand)
//   vector.h    VectorIcon, PaintIcon
//   window.h    Window (GLFW + OpenGL 3, frame loop, capture)
//   headless.h  Headless frames for tests
#pragma once

#include "gui/toolkit/context.h"
#include "gui/toolkit/geom.h"
#include "gui/toolkit/image.h"
#include "gui/toolkit/input.h"
#include "gui/toolkit/layout.h"
#include "gui/toolkit/ops.h"
#include "gui/toolkit/text.h"
#include "gui/toolkit/vector.h"
#include "gui/toolkit/widgets.h"
#include "gui/toolkit/window.h"
