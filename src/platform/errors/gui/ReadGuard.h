#pragma once
// A model's read for its view (a cell, a mark) must not throw into the toolkit while the view
// paints: a table cut short underneath would end the program from inside a paint, and the error
// handler's box, whose loop paints the view again, would be cut off by the next failed read.
// The first failure goes to the error handler from the event loop instead, where it shows its
// box and ends the program; until then, and while that box is up, the reads give nothing.
#include <QVariant>
#include <exception>

namespace kvq::errors {

class ReadGuard {
  public:
    template <class Read>
    QVariant operator()(Read&& read) const {
        if (failed_) {
            return {};
        }
        try {
            return read();
        } catch (...) {
            fail(std::current_exception());
            return {};
        }
    }

  private:
    void fail(std::exception_ptr e) const;
    mutable bool failed_ = false;
};

}  // namespace kvq::errors
