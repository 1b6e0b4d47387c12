#pragma once
// The program's UTF-8 texts as the toolkit's strings.
#include <QString>
#include <string_view>

namespace kvq::ui {

inline QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace kvq::ui
