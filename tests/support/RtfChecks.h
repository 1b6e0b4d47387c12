#pragma once
// Checks of generated RTF documents.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kvq::test {

// What a word processor needs to open the document: one group from "{\rtf1" to its closing
// brace, every unescaped brace paired, every \'xx escape with two hexadecimal digits, and after
// the group nothing but line breaks and the end-of-file byte.
inline ::testing::AssertionResult wellFormedRtf(const std::string& doc) {
    if (doc.rfind("{\\rtf1", 0) != 0) {
        return ::testing::AssertionFailure() << "does not start with {\\rtf1";
    }
    int depth = 0;
    size_t i = 0;
    for (; i < doc.size(); ++i) {
        const char c = doc[i];
        if (c == '\\') {
            if (i + 1 < doc.size() && doc[i + 1] == '\'') {
                if (i + 3 >= doc.size() || !std::isxdigit(static_cast<unsigned char>(doc[i + 2])) ||
                    !std::isxdigit(static_cast<unsigned char>(doc[i + 3]))) {
                    return ::testing::AssertionFailure() << "bad \\' escape at " << i;
                }
            }
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            break;
        }
    }
    if (i >= doc.size()) {
        return ::testing::AssertionFailure()
               << "the outer group is not closed (depth " << depth << ")";
    }
    std::string rest = doc.substr(i + 1);
    if (!rest.empty() && rest.back() == '\x1A') {
        rest.pop_back();
    }
    if (rest.find_first_not_of("\r\n") != std::string::npos) {
        return ::testing::AssertionFailure()
               << "text after the outer group: " << rest.size() << " bytes";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kvq::test
