#pragma once
// Dialogs for tests: records every box and answers it from a queue of its kind. A box that the
// test did not expect (a box that needs an answer with none queued) fails the test.
#include <gtest/gtest.h>

#include <string>

#include "shared/AnsweringDialogs.h"

namespace kvq::test {

class ScriptedDialogs : public AnsweringDialogs {
  protected:
    void unexpected(const std::string& what) override { ADD_FAILURE() << what; }
};

}  // namespace kvq::test
