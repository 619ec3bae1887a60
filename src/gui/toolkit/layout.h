// Layout: flex rows and columns with rigid and flexed children, stacks, insets, alignment and spacers.
//
// Children are recorded, measured and then placed, so a container can put a fill beneath its children or
// centre them once their sizes are known.
#pragma once

#include "gui/toolkit/context.h"

#include <initializer_list>

namespace korvane::gui::toolkit {

enum class Axis : uint8_t { Horizontal, Vertical };

// Placement across the flex axis.
enum class Alignment : uint8_t { Start, End, Middle, Baseline };

// Where the free space along the main axis goes when the children do not fill the minimum size.
enum class Spacing : uint8_t { End, Start, Sides, Between };

struct FlexChild {
    bool Flexed = false;
    float Weight = 0;
    Widget W;
};

// A child laid out first at its natural size (main-axis minimum 0, at most what is left).
FlexChild Rigid(Widget w);
// A child given an exact share (weight ÷ sum of weights) of the space the rigid children leave.
FlexChild Flexed(float weight, Widget w);

struct Flex {
    toolkit::Axis Axis = toolkit::Axis::Horizontal;
    toolkit::Spacing Spacing = toolkit::Spacing::End;
    toolkit::Alignment Alignment = toolkit::Alignment::Start;

    // Lays the children out; the size is the sum along the axis and the largest across, within the
    // constraints. Children keep the cross-axis minimum of the constraints.
    Dimensions Layout(LayoutContext gtx, std::initializer_list<FlexChild> children) const;
    Dimensions Layout(LayoutContext gtx, const std::vector<FlexChild>& children) const;
};

// Compass placement of a child within a box.
enum class Direction : uint8_t { NW, N, NE, E, SE, S, SW, W, Center };

// Lays w out with minimum 0 × 0 and places it in the constraints' minimum size (or its own, when larger).
Dimensions Align(Direction d, LayoutContext gtx, const Widget& w);

struct StackChild {
    bool Expanded = false;
    Widget W;
};
// Stacked children take their natural size; Expanded ones are then laid out with the stack's size as
// minimum. All are placed by the stack's alignment, the first lowest.
StackChild Stacked(Widget w);
StackChild Expanded(Widget w);

struct Stack {
    Direction Alignment = Direction::NW;
    Dimensions Layout(LayoutContext gtx, std::initializer_list<StackChild> children) const;
};

// Space around a widget, in dp.
struct Inset {
    float Top = 0, Bottom = 0, Left = 0, Right = 0;
    static Inset Uniform(float v) { return {v, v, v, v}; }
    static Inset Sides(float vertical, float horizontal) { return {vertical, vertical, horizontal, horizontal}; }
    Dimensions Layout(LayoutContext gtx, const Widget& w) const;
};

// An empty area of width × height dp (within the constraints).
Dimensions Spacer(LayoutContext gtx, float widthDp, float heightDp);

}  // namespace korvane::gui::toolkit
