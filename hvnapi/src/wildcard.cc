#include "wildcard.h"

namespace hvnsim {

bool wildcardMatch(std::u16string_view pattern, std::u16string_view name) {
    // Greedy walk that remembers the last `*`: on a mismatch the star takes
    // one more character and matching resumes after it. Linear in practice,
    // never exponential.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u16string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace hvnsim
