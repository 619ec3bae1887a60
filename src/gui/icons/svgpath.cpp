/*
 * Parses SVG path data into absolute moves, lines, cubics and closes. Parser walks the string with
 * one cursor: it reads a command letter, then as many argument groups as follow it. The draw
 * helpers append ops and keep the current point, the subpath start and the previous control points
 * that S and T reflect. Arcs go through their centre form and are split into cubics of at most a
 * quarter turn, and quadratics are raised to cubics. The first malformed group stops parsing with
 * an error that carries the cursor offset.
 */
#include "gui/icons/svgpath.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace korvane::gui::icons {

namespace {

using toolkit::PathOp;
using toolkit::PointF;

class Parser {
public:
    explicit Parser(std::string_view d) : d_(d) {}
    base::Result<std::vector<PathOp>> Run();

private:
    void skipSeparators() {
        while (i_ < d_.size() && (std::isspace(static_cast<unsigned char>(d_[i_])) || d_[i_] == ',')) i_++;
    }
    // Skips separators, then peeks without consuming. A true result means the current command
    // repeats with another argument group.
    bool atNumber() {
        skipSeparators();
        if (i_ >= d_.size()) return false;
        char c = d_[i_];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }
    bool number(float* out);
    bool flag(bool* out);
    // The offset is the cursor at the point of failure. For "M0 0L1", the missing y is detected at
    // the end of the string, giving offset 6.
    base::Error fail(std::string_view what) const { return base::Errorf("path data at offset {}: {}", i_, what); }

    // Each helper moves cur_. moveTo also sets start_ for Z, and cubicTo keeps c2 in last_ so a
    // following S can reflect it.
    void moveTo(PointF p) { ops_.push_back({PathOp::Move, {p}}), cur_ = start_ = p, last_ = p; }
    void lineTo(PointF p) { ops_.push_back({PathOp::Line, {p}}), cur_ = p, last_ = p; }
    void cubicTo(PointF c1, PointF c2, PointF p) { ops_.push_back({PathOp::Cubic, {c1, c2, p}}), cur_ = p, last_ = c2; }
    void arcTo(float rx, float ry, float rot, bool large, bool sweep, PointF p);

    std::string_view d_;
    size_t i_ = 0;
    std::vector<PathOp> ops_;
    PointF cur_, start_, last_;  // last_: the previous control point, for S and T reflections
    PointF quad_;                // the previous quadratic control point
};

// Reads an optional sign, digits with at most one dot, then an exponent only if a digit follows
// it, and hands the scanned text to strtof. ".49.49" stops at the second dot, giving 0.49 and
// leaving ".49" for the next call. "1-2" stops at the minus.
bool Parser::number(float* out) {
    skipSeparators();
    size_t s = i_;
    if (i_ < d_.size() && (d_[i_] == '-' || d_[i_] == '+')) i_++;
    bool digits = false, dot = false;
    while (i_ < d_.size()) {
        char c = d_[i_];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
        i_++;
    }
    // With no digits the cursor is restored, so a lone "-" or "." stays unread and the caller's
    // error offset points at it.
    if (!digits) return i_ = s, false;
    // An "e" with no digit after it, as in "1e" or "1ex", is not part of the number: 1 is returned
    // and the e stays for the command loop.
    if (i_ < d_.size() && (d_[i_] == 'e' || d_[i_] == 'E')) {
        size_t e = i_ + 1;
        if (e < d_.size() && (d_[e] == '-' || d_[e] == '+')) e++;
        if (e < d_.size() && std::isdigit(static_cast<unsigned char>(d_[e]))) {
            i_ = e;
            while (i_ < d_.size() && std::isdigit(static_cast<unsigned char>(d_[i_]))) i_++;
        }
    }
    *out = std::strtof(std::string(d_.substr(s, i_ - s)).c_str(), nullptr);
    return true;
}

// Arc flags are single digits that need no separator ("a1 1 0 011 1").
bool Parser::flag(bool* out) {
    skipSeparators();
    // Takes exactly one '0' or '1' character. In "011", the flags are 0 and 1, and the final "1"
    // is left for the x coordinate.
    if (i_ >= d_.size() || (d_[i_] != '0' && d_[i_] != '1')) return false;
    *out = d_[i_++] == '1';
    return true;
}

// Endpoint arc to cubics: the arc's centre form, then one cubic per quarter turn at most.
void Parser::arcTo(float rx, float ry, float rot, bool large, bool sweep, PointF p) {
    PointF p0 = cur_;
    // Per the arc rules, identical endpoints draw nothing and a zero radius draws a straight line.
    if (p0 == p) return;
    rx = std::abs(rx), ry = std::abs(ry);
    if (rx == 0 || ry == 0) return lineTo(p);
    double phi = double(rot) * std::numbers::pi / 180, cs = std::cos(phi), sn = std::sin(phi);
    double dx = (p0.X - p.X) / 2.0, dy = (p0.Y - p.Y) / 2.0;
    // The half chord, rotated into the ellipse's own frame, gives (x1, y1).
    double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    double lambda = (x1 * x1) / (double(rx) * rx) + (y1 * y1) / (double(ry) * ry);
    double Rx = rx, Ry = ry;
    // Radii too small to reach the end point are scaled by sqrt(lambda) so the arc just fits. num
    // is then about zero, and the max(0, …) below keeps sqrt off a tiny negative value.
    if (lambda > 1) Rx *= std::sqrt(lambda), Ry *= std::sqrt(lambda);
    double num = Rx * Rx * Ry * Ry - Rx * Rx * y1 * y1 - Ry * Ry * x1 * x1;
    double den = Rx * Rx * y1 * y1 + Ry * Ry * x1 * x1;
    // The centre lies on one side of the chord or the other: equal large and sweep flags take the
    // negative root.
    double co = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
    double cx1 = co * Rx * y1 / Ry, cy1 = -co * Ry * x1 / Rx;
    double cx = cs * cx1 - sn * cy1 + (p0.X + p.X) / 2.0, cy = sn * cx1 + cs * cy1 + (p0.Y + p.Y) / 2.0;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    // t1 is the start angle and dt the swept angle, both on the scaled unit circle. dt is made
    // negative when sweep is 0 and positive when it is 1.
    double t1 = angle(1, 0, (x1 - cx1) / Rx, (y1 - cy1) / Ry);
    double dt = angle((x1 - cx1) / Rx, (y1 - cy1) / Ry, (-x1 - cx1) / Rx, (-y1 - cy1) / Ry);
    if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
    if (sweep && dt < 0) dt += 2 * std::numbers::pi;
    // Uses the fewest segments of at most 90° each. A half turn (dt = π) gives n = 2, and the
    // epsilon keeps an exact quarter turn from rounding up to 2.
    int n = std::max(1, int(std::ceil(std::abs(dt) / (std::numbers::pi / 2) - 1e-9)));
    // k is the handle length for one circular segment, 4/3·tan(step/4); a quarter turn gives about
    // 0.5523.
    double step = dt / n, k = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double t, double ex, double ey) {  // point on the ellipse plus (ex, ey) along the tangent
        double x = Rx * std::cos(t) + ex, y = Ry * std::sin(t) + ey;
        return PointF{float(cs * x - sn * y + cx), float(sn * x + cs * y + cy)};
    };
    for (int s = 0; s < n; s++) {
        double a = t1 + step * s, b = a + step;
        PointF c1 = at(a, -k * Rx * std::sin(a), k * Ry * std::cos(a));
        PointF c2 = at(b, k * Rx * std::sin(b), -k * Ry * std::cos(b));
        // The final segment ends exactly at p rather than at the computed point, so rounding
        // leaves no gap at the requested end point.
        PointF end = s == n - 1 ? p : at(b, 0, 0);
        cubicTo(c1, c2, end);
    }
}

// Loops until the input is exhausted; each pass handles one argument group of the current command.
// The ops are moved out only when no group failed.
base::Result<std::vector<PathOp>> Parser::Run() {
    char cmd = 0;
    char prev = 0;
    while (true) {
        skipSeparators();
        if (i_ >= d_.size()) break;
        char c = d_[i_];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            cmd = c;
            i_++;
        } else if (cmd == 0) {
            return fail("a number before any command");
        } else if (cmd == 'Z' || cmd == 'z') {
            return fail("a number after close");
        }
        // Relative groups are offset from cur_ as it stood before the group. For example, in "m1 2
        // 3 4" the line goes to (1+3, 2+4).
        bool rel = std::islower(static_cast<unsigned char>(cmd));
        PointF o = rel ? cur_ : PointF{};
        auto pt = [&](PointF* out) {
            float x, y;
            if (!number(&x) || !number(&y)) return false;
            *out = {x + o.X, y + o.Y};
            return true;
        };
        char up = char(std::toupper(static_cast<unsigned char>(cmd)));
        switch (up) {
        case 'Z':
            ops_.push_back({PathOp::Close, {}});
            // Z returns to the subpath start and resets last_ too, so a following S reflects
            // nothing from before the close.
            cur_ = last_ = start_;
            break;
        case 'M': {
            PointF p;
            if (!pt(&p)) return fail("move needs x y");
            moveTo(p);
            // "M1 2 3 4" thus yields a move to (1, 2) and then a line to (3, 4).
            cmd = rel ? 'l' : 'L';  // further pairs are lines
            break;
        }
        case 'L': {
            PointF p;
            if (!pt(&p)) return fail("line needs x y");
            lineTo(p);
            break;
        }
        case 'H': case 'V': {
            float v;
            if (!number(&v)) return fail("needs a coordinate");
            PointF p = cur_;
            (up == 'H' ? p.X : p.Y) = v + (rel ? (up == 'H' ? cur_.X : cur_.Y) : 0);
            lineTo(p);
            break;
        }
        case 'C': {
            PointF c1, c2, p;
            if (!pt(&c1) || !pt(&c2) || !pt(&p)) return fail("cubic needs six numbers");
            cubicTo(c1, c2, p);
            break;
        }
        case 'S': {
            PointF c2, p;
            if (!pt(&c2) || !pt(&p)) return fail("smooth cubic needs four numbers");
            char pu = char(std::toupper(static_cast<unsigned char>(prev)));
            // After a C or S, the first control point mirrors the previous second one through
            // cur_. After "C0 1 1 2 2 2", (1, 2) reflects through (2, 2) to (3, 2). After any
            // other command it is cur_ itself.
            PointF c1 = (pu == 'C' || pu == 'S') ? PointF{2 * cur_.X - last_.X, 2 * cur_.Y - last_.Y} : cur_;
            cubicTo(c1, c2, p);
            break;
        }
        case 'Q': case 'T': {
            PointF q, p;
            if (up == 'Q') {
                if (!pt(&q) || !pt(&p)) return fail("quadratic needs four numbers");
            } else {
                if (!pt(&p)) return fail("smooth quadratic needs x y");
                char pu = char(std::toupper(static_cast<unsigned char>(prev)));
                // quad_ is read only when the previous command was Q or T; otherwise the control
                // point is cur_.
                q = (pu == 'Q' || pu == 'T') ? PointF{2 * cur_.X - quad_.X, 2 * cur_.Y - quad_.Y} : cur_;
            }
            PointF p0 = cur_;
            // Control points sit two thirds of the way from each end toward q. For p0 = (0, 0), q
            // = (1, 1), p = (2, 0), that gives (0.667, 0.667) and (1.333, 0.667).
            cubicTo({p0.X + 2.f / 3 * (q.X - p0.X), p0.Y + 2.f / 3 * (q.Y - p0.Y)},
                    {p.X + 2.f / 3 * (q.X - p.X), p.Y + 2.f / 3 * (q.Y - p.Y)}, p);
            quad_ = q;
            break;
        }
        case 'A': {
            float rx, ry, rot;
            bool large, sweep;
            PointF p;
            if (!number(&rx) || !number(&ry) || !number(&rot) || !flag(&large) || !flag(&sweep) || !pt(&p)) {
                return fail("arc needs rx ry rotation large-arc sweep x y");
            }
            arcTo(rx, ry, rot, large, sweep, p);
            break;
        }
        default:
            return fail(std::string("unknown command ") + cmd);
        }
        // After a move, cmd has already become L or l, so a following S or T sees a line as its
        // predecessor.
        prev = cmd;
        // Clearing cmd after Z makes a number that follows fail on the next pass instead of
        // repeating the close.
        if (up == 'Z') cmd = 0;
        if (up != 'Z' && !atNumber()) continue;
    }
    return std::move(ops_);
}

}  // namespace

// A fresh Parser per call, so no cursor or point state carries between inputs.
base::Result<std::vector<PathOp>> ParsePath(std::string_view d) { return Parser(d).Run(); }

}  // namespace korvane::gui::icons
