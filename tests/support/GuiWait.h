#pragma once
// Bounded waits for what a window test learns only through the X server: focus, activation,
// a window shown, hidden or given its size. Such state arrives when the server gets round to
// it, late on a loaded machine, so a test polls for it (handling events meanwhile) and fails
// only when it has not arrived within a few seconds.
//
//   EXPECT_SOON(box->hasFocus());
//   EXPECT_EQ_SOON(window.size(), QSize(300, 90));
//
// State the program sets itself (texts, child geometry, enabled flags) is asserted at once.
#include <gtest/gtest.h>

#include <functional>

class QWidget;

namespace kvq::test {

// How long a window test waits for the X server.
inline constexpr int kSettleMs = 5000;

// Handles events until the condition holds; false when it still fails after timeoutMs.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kSettleMs);

// Shows the window and waits until it is the active window, asking again meanwhile as a window
// manager would; false when it is not within timeoutMs. Keys and clicks go only to an active
// window: sent before, a key lands where the focus still was.
bool activate(QWidget& window, int timeoutMs = kSettleMs);

}  // namespace kvq::test

// The switch keeps a trailing `<< message` and a following `else` where they belong, as in
// GoogleTest's own macros.
#define KVQ_SOON_(condition, fail)                                                  \
    switch (0)                                                                      \
    case 0:                                                                         \
    default:                                                                        \
        if (::kvq::test::waitUntil([&] { return static_cast<bool>(condition); })) { \
        } else                                                                      \
            fail() << "not so within " << ::kvq::test::kSettleMs << " ms: " #condition

#define EXPECT_SOON(condition) KVQ_SOON_(condition, ADD_FAILURE)
#define ASSERT_SOON(condition) KVQ_SOON_(condition, FAIL)

// Waits for the values to be equal, then compares them, so a failure shows both.
#define KVQ_EQ_SOON_(a, b, compare)                               \
    switch (0)                                                    \
    case 0:                                                       \
    default:                                                      \
        if (::kvq::test::waitUntil([&] { return (a) == (b); })) { \
        } else                                                    \
            compare(a, b)

#define EXPECT_EQ_SOON(a, b) KVQ_EQ_SOON_(a, b, EXPECT_EQ)
#define ASSERT_EQ_SOON(a, b) KVQ_EQ_SOON_(a, b, ASSERT_EQ)
