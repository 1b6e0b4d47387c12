#pragma once
// The arithmetic of a cabinet plan: where a new picture goes, how far a move or a resize may
// take it, the turn and the flips of a picture, and how the plan window grows around its
// pictures. Sizes are pixels; rows and columns count from the top left of the plan's client
// area.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvq::plans {

inline constexpr int kPictogramCount = 30;
inline constexpr int kMinSide = 48;
inline constexpr int kMaxSide = 96;
inline constexpr int kSideStep = 8;
inline constexpr int kNewSide = 56;

// The plan window's outer size limits.
inline constexpr int kMinWidth = 400;
inline constexpr int kMaxWidth = 1000;
inline constexpr int kMinHeight = 300;
inline constexpr int kMaxHeight = 600;

// Free space a move or a resize keeps: above, left, and inside the right and bottom edges.
inline constexpr int kTopMargin = 20;
inline constexpr int kEdgeMargin = 15;

// Number of default positions; the counter runs 0..kDefaultPositions-1.
inline constexpr int kDefaultPositions = 7;

struct Position {
    int row = 0;
    int col = 0;
    bool operator==(const Position&) const = default;
};

// The default position n (0..6) of a new picture in a window of the given outer size.
Position defaultPosition(int n, int outerWidth, int outerHeight);
// The counter after a placement: n + 1, and 7 becomes 0.
int nextPlacement(int n);

// A picture of side s moved to (row, col) in a client area of the given size, clamped.
Position clampMove(Position wanted, int side, int clientWidth, int clientHeight);

enum class Resize { Grow, Shrink };
// The new side, or nothing when the side is already at its limit.
std::optional<int> resizedSide(int side, Resize how);
// A picture of the new side at (row, col), pulled back inside the right and bottom edges.
Position clampResize(Position at, int side, int clientWidth, int clientHeight);

// The orientation a picture is stored with: a clockwise turn, then the flips.
struct Orientation {
    int rotation = 0;        // 0, 90, 180, 270
    bool leftRight = false;  // mirrored left to right
    bool topBottom = false;  // mirrored top to bottom
    bool operator==(const Orientation&) const = default;
};
// The shown picture turned by 90° clockwise, kept in the form "turn first, mirror second": a
// mirror followed by a turn equals the turn followed by the other mirror, so with exactly one
// flip set the two flips change places.
Orientation turned(Orientation o);
// The two mirrors of the picture menu ("H" and "V" of the menu's items).
enum class Mirror { LeftRight, TopBottom };
// The shown picture mirrored (a mirror after the turn keeps the form as it is).
Orientation mirrored(Orientation o, Mirror how);

// A pictogram name "PICT1".."PICT30" (blanks around it ignored) as its number, else nothing.
std::optional<int> pictogramNumber(std::string_view name);
std::string pictogramName(int number);
// A stored side the plan can show: the nearest of 48..96 in steps of 8.
int normalisedSide(double side);
// A stored rotation the plan can show: the nearest multiple of 90, modulo 360.
int normalisedRotation(double rotation);

// What the size handler needs of a plan entry, placed or not.
struct Extent {
    int row = 0;
    int col = 0;
    int side = 0;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};
// The size handler's growth: when row + side + 15 reaches the height, the height becomes
// row + side + 25 (likewise column and width), for the largest of all entries, then within
// the size limits.
Size grownSize(Size outer, const std::vector<Extent>& entries);
// Keeps the size within the limits.
Size limitedSize(Size outer);

// The size handler's placement on the screen: at least 10 pixels from the left and top edges,
// from the right edge and from the usable bottom (above the task bar).
Position keptOnScreen(Position topLeft, Size outer, int screenWidth, int usableBottom);

}  // namespace kvq::plans
