/*
 * Stateless arithmetic for cabinet plans: default slots for new pictures and the slot counter,
 * clamps for moving and resizing inside the client area, the turn and mirror rules of an
 * orientation, the parsing and normalising of stored pictogram values, and the growth and screen
 * position of the plan window. grownSize applies limitedSize after every step.
 */
#include "plans/Placement.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kvq::plans {

// Slots 0..2 run right along one row and slots 3..6 run down from slot 0's column, 56 apart,
// starting 112 above and left of the centre; for a 400×300 window slot 0 is (38, 88), slot 2 is
// (38, 200) and slot 3 is (206, 88).
Position defaultPosition(int n, int outerWidth, int outerHeight) {
    const int h = outerHeight / 2;
    const int w = outerWidth / 2;
    if (n < 3) {
        return {h - 2 * kNewSide, w - 2 * kNewSide + kNewSide * n};
    }
    return {h - 2 * kNewSide + kNewSide * n, w - 2 * kNewSide};
}

int nextPlacement(int n) {
    return n + 1 >= kDefaultPositions ? 0 : n + 1;
}

// The top and left checks come first, so they win when the area is too small for the picture; with
// height 300 and side 56 a row of 250 becomes 229.
Position clampMove(Position p, int side, int clientWidth, int clientHeight) {
    if (p.row <= kTopMargin) {
        p.row = kTopMargin;
    } else if (p.row >= clientHeight - side - kEdgeMargin) {
        p.row = clientHeight - side - kEdgeMargin;
    }
    if (p.col <= kEdgeMargin) {
        p.col = kEdgeMargin;
    } else if (p.col >= clientWidth - side - kEdgeMargin) {
        p.col = clientWidth - side - kEdgeMargin;
    }
    return p;
}

// Steps of 8 within 48..96: Grow turns 88 into 96 and then refuses, Shrink turns 56 into 48 and
// then refuses.
std::optional<int> resizedSide(int side, Resize how) {
    if (how == Resize::Grow) {
        if (side >= kMaxSide) {
            return std::nullopt;
        }
        return side + kSideStep;
    }
    if (side <= kMinSide) {
        return std::nullopt;
    }
    return side - kSideStep;
}

// Only the right and bottom edges are checked; the top-left corner is only ever moved up or left.
Position clampResize(Position p, int side, int clientWidth, int clientHeight) {
    p.row = std::min(p.row, clientHeight - side - kEdgeMargin);
    p.col = std::min(p.col, clientWidth - side - kEdgeMargin);
    return p;
}

Orientation turned(Orientation o) {
    o.rotation = o.rotation + 90 > 270 ? 0 : o.rotation + 90;
    if (o.leftRight != o.topBottom) {
        std::swap(o.leftRight, o.topBottom);
    }
    return o;
}

Orientation mirrored(Orientation o, Mirror how) {
    if (how == Mirror::LeftRight) {
        o.leftRight = !o.leftRight;
    } else {
        o.topBottom = !o.topBottom;
    }
    return o;
}

std::optional<int> pictogramNumber(std::string_view name) {
    while (!name.empty() && name.front() == ' ') {
        name.remove_prefix(1);
    }
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    constexpr std::string_view prefix = "PICT";
    if (!name.starts_with(prefix)) {
        return std::nullopt;
    }
    name.remove_prefix(prefix.size());
    // Leading zeros and more than two digits are refused, so "PICT07" and "PICT100" give nothing
    // while "PICT7" gives 7.
    if (name.empty() || name.size() > 2 || name.front() == '0') {
        return std::nullopt;
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (ec != std::errc{} || end != name.data() + name.size() || n < 1 || n > kPictogramCount) {
        return std::nullopt;
    }
    return n;
}

std::string pictogramName(int number) {
    return "PICT" + std::to_string(number);
}

int normalisedSide(double side) {
    if (!std::isfinite(side)) {
        return kNewSide;
    }
    // The side is clamped to 48..96 and rounded to whole steps of 8 from 48: 61 is 1.625 steps,
    // rounds to 2 and gives 64.
    const double steps =
        std::round((std::clamp(side, double(kMinSide), double(kMaxSide)) - kMinSide) / kSideStep);
    return kMinSide + static_cast<int>(steps) * kSideStep;
}

int normalisedRotation(double rotation) {
    if (!std::isfinite(rotation) || std::abs(rotation) > 1e9) {
        return 0;
    }
    const long quarters = std::lround(rotation / 90.0);
    // Adding 4 before the second modulo maps negative quarter counts into 0..3: -90 gives 270, and
    // 135 rounds to 2 quarters, giving 180.
    return static_cast<int>(((quarters % 4) + 4) % 4) * 90;
}

Size limitedSize(Size s) {
    return {std::clamp(s.width, kMinWidth, kMaxWidth),
            std::clamp(s.height, kMinHeight, kMaxHeight)};
}

Size grownSize(Size s, const std::vector<Extent>& entries) {
    s = limitedSize(s);
    // The handler runs again after each change it makes; a change only ever grows the size, so
    // the result is reached once the largest extent has been applied.
    for (bool changed = true; changed;) {
        changed = false;
        for (const Extent& e : entries) {
            const Size before = s;
            // Growth goes 10 pixels past the trigger: an entry at row 250 with side 56 reaches 321
            // >= 300, so the height becomes 331.
            if (e.row + e.side + kEdgeMargin >= s.height) {
                s.height = e.row + e.side + 25;
            }
            if (e.col + e.side + kEdgeMargin >= s.width) {
                s.width = e.col + e.side + 25;
            }
            s = limitedSize(s);
            if (s != before) {
                changed = true;
            }
        }
    }
    return s;
}

Position keptOnScreen(Position p, Size outer, int screenWidth, int usableBottom) {
    // The bottom test uses >= and the right test >; with a 1280 screen and width 1000, column 300
    // becomes 270.
    if (p.row <= 10) {
        p.row = 10;
    } else if (p.row + outer.height >= usableBottom - 10) {
        p.row = usableBottom - outer.height - 10;
    }
    if (p.col <= 10) {
        p.col = 10;
    } else if (p.col + outer.width > screenWidth - 10) {
        p.col = screenWidth - outer.width - 10;
    }
    return p;
}

}  // namespace kvq::plans
