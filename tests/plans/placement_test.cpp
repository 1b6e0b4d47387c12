// The arithmetic of the cabinet plan, as tables of cases.
#include <gtest/gtest.h>

#include "plans/Placement.h"

namespace kvq::plans {
namespace {

// Positions step by 56: the first three run along row 38 (columns 88, 144, 200), the next four
// down column 88 (rows 206 to 374). After seven placements the counter wraps to 0, so the eighth
// position equals the first and eight steps leave 1.
TEST(Placement, DefaultPositionsAndWrapAfterSeven) {
    // A window 400 × 300: H = 150, W = 200.
    const Position expected[] = {{38, 88},  {38, 144}, {38, 200}, {206, 88},
                                 {262, 88}, {318, 88}, {374, 88}};
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(defaultPosition(n, 400, 300), expected[i % 7]) << "placement " << i;
        n = nextPlacement(n);
    }
    EXPECT_EQ(n, 1);
    // Odd sizes halve downwards.
    EXPECT_EQ(defaultPosition(0, 401, 301), (Position{38, 88}));
}

// The limits are row 20 and column 15 at the near side. At the far side a row goes up to height −
// side − 15 and a column up to width − side − 15: with side 56 that gives 229 and 329, and with
// side 96 it gives 189 and 289.
TEST(Placement, MoveClamps) {
    struct Case {
        Position wanted;
        int side;
        Position result;
    };
    // Client area 400 × 300.
    const Case cases[] = {
        {{100, 100}, 56, {100, 100}},                              // inside: as wanted
        {{20, 15}, 56, {20, 15}},                                  // on the limits
        {{21, 16}, 56, {21, 16}},     {{-50, -50}, 56, {20, 15}},  // above and left
        {{229, 329}, 56, {229, 329}},                              // one short of the far limits
        {{230, 330}, 56, {229, 329}},                              // at them
        {{500, 900}, 96, {189, 289}},                              // beyond, a larger picture
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampMove(c.wanted, c.side, 400, 300), c.result)
            << c.wanted.row << "," << c.wanted.col;
    }
}

// Sides step by 8 between 48 and 96; a step past either end, or from a side off that scale such as
// 100, gives no value.
TEST(Placement, ResizeStepsAndClamps) {
    struct Case {
        int side;
        Resize how;
        std::optional<int> result;
    };
    const Case cases[] = {
        {56, Resize::Grow, 64},
        {88, Resize::Grow, 96},
        {96, Resize::Grow, std::nullopt},
        {56, Resize::Shrink, 48},
        {48, Resize::Shrink, std::nullopt},
        {100, Resize::Grow, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resizedSide(c.side, c.how), c.result) << c.side;
    }
    // Near the right and bottom edges the picture is pulled back so 15 pixels stay free;
    // elsewhere it stays.
    EXPECT_EQ(clampResize({250, 340}, 64, 400, 300), (Position{221, 321}));
    EXPECT_EQ(clampResize({100, 100}, 64, 400, 300), (Position{100, 100}));
    EXPECT_EQ(clampResize({221, 321}, 64, 400, 300), (Position{221, 321}));
}

// A turn adds 90 modulo 360, and swaps the two flips when exactly one of them is set.
TEST(Placement, TurnsAndMirrorsKeepTurnFirstMirrorSecond) {
    struct Case {
        Orientation before;
        Orientation afterTurn;
    };
    const Case cases[] = {
        {{0, false, false}, {90, false, false}},
        {{270, false, false}, {0, false, false}},  // wraps
        {{0, true, false}, {90, false, true}},     // one flip: the flips change places
        {{90, false, true}, {180, true, false}},
        {{180, true, true}, {270, true, true}},  // both flips: a half turn, they stay
    };
    for (const Case& c : cases) {
        EXPECT_EQ(turned(c.before), c.afterTurn) << c.before.rotation;
    }
    // Four turns of the default orientation give it back unchanged.
    Orientation o;
    for (int i = 0; i < 4; ++i) {
        o = turned(o);
    }
    EXPECT_EQ(o, Orientation{});
    // LeftRight toggles the first flag and TopBottom the second, and the rotation stays.
    EXPECT_EQ(mirrored({90, false, false}, Mirror::LeftRight), (Orientation{90, true, false}));
    EXPECT_EQ(mirrored({90, true, true}, Mirror::TopBottom), (Orientation{90, true, false}));
}

TEST(Placement, StoredValuesTheViewCannotShow) {
    // Accepted numbers run from 1 to 30, with surrounding blanks allowed. A leading zero,
    // lowercase letters, trailing text or a sign are refused.
    EXPECT_EQ(pictogramNumber("PICT7"), 7);
    EXPECT_EQ(pictogramNumber(" PICT30 "), 30);
    for (const char* bad :
         {"", "PICT0", "PICT31", "PICT07", "pict7", "PICT", "PICT7x", "PICT-1", "X"}) {
        EXPECT_EQ(pictogramNumber(bad), std::nullopt) << bad;
    }
    // A stored side becomes the nearest step on the 48–96 scale (59 gives 56 and 61 gives 64);
    // values outside the scale go to its ends.
    const std::pair<double, int> sides[] = {{56, 56}, {0, 48},   {47, 48}, {59, 56},
                                            {61, 64}, {500, 96}, {-3, 48}};
    for (const auto& [stored, shown] : sides) {
        EXPECT_EQ(normalisedSide(stored), shown) << stored;
    }
    // A stored rotation becomes the nearest quarter turn modulo 360: 44 gives 0, 46 gives 90 and
    // −90 gives 270.
    const std::pair<double, int> turns[] = {{0, 0},     {90, 90}, {360, 0}, {450, 90},
                                            {-90, 270}, {44, 0},  {46, 90}, {1e300, 0}};
    for (const auto& [stored, shown] : turns) {
        EXPECT_EQ(normalisedRotation(stored), shown) << stored;
    }
}

// When row + side + 15 reaches the height, the height becomes row + side + 25 (374 + 56 + 25 =
// 455); columns do the same against the width. The result is capped at 1000 × 600, even with no
// pictures.
TEST(Placement, SizeHandlerGrowsAroundThePictures) {
    struct Case {
        Size outer;
        std::vector<Extent> entries;
        Size result;
    };
    const Case cases[] = {
        {{400, 300}, {}, {400, 300}},
        {{400, 300}, {{100, 100, 56}}, {400, 300}},  // well inside
        {{400, 300}, {{229, 100, 56}}, {400, 310}},  // 229 + 56 + 15 = 300 reaches the height
        {{400, 300}, {{228, 329, 56}}, {410, 300}},  // 228 + 56 + 15 < 300; the width grows
        {{400, 300}, {{374, 88, 56}, {318, 88, 56}}, {400, 455}},  // the largest one counts
        {{400, 300}, {{900, 1200, 96}}, {1000, 600}},              // within the limits
        {{1200, 700}, {}, {1000, 600}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grownSize(c.outer, c.entries), c.result)
            << c.outer.width << "x" << c.outer.height;
    }
}

// A margin of 10 is kept. The second coordinate is checked against the width: 1300 + 400 passes
// 1600, giving 1600 − 400 − 10 = 1190. The first is checked against the height: 900 + 300 passes
// 1160, giving 1160 − 300 − 10 = 850.
TEST(Placement, WindowKeptOnScreen) {
    // Screen 1600 wide, usable bottom 1160.
    EXPECT_EQ(keptOnScreen({5, 5}, {400, 300}, 1600, 1160), (Position{10, 10}));
    EXPECT_EQ(keptOnScreen({100, 100}, {400, 300}, 1600, 1160), (Position{100, 100}));
    EXPECT_EQ(keptOnScreen({900, 1300}, {400, 300}, 1600, 1160), (Position{850, 1190}));
}

}  // namespace
}  // namespace kvq::plans
