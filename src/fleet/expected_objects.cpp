#include "fleet/expected_objects.h"

#include <map>
#include <string_view>

#include "survey/saturating_sums.h"
#include "text/utf8_text.h"

namespace nimbrel {

std::uint64_t expectedObjects(const Baseline& baseline, const std::vector<std::string>& nodes) {
    // A node is found by its name in the same form as the baseline's, as
    // the run's changes find it; the first of a name counts.
    std::map<std::string_view, std::int64_t> scanned;
    for (const BaselineNode& node : baseline.nodes) {
        scanned.emplace(node.name, node.objectsScanned);
    }
    std::uint64_t known = 0;
    std::uint64_t sum = 0;
    std::string name;
    for (const std::string& typed : nodes) {
        name.clear();
        appendTypedAsUtf8(name, typed);
        if (const auto found = scanned.find(name); found != scanned.end() && found->second >= 0) {
            ++known;
            sum = addBytes(sum, static_cast<std::uint64_t>(found->second));
        }
    }
    if (known == 0 || known * 2 < nodes.size() || sum == 0) {
        return 0;
    }
    const std::uint64_t unknown = nodes.size() - known;
    const std::uint64_t average = sum / known;
    if (unknown != 0 && average > (kMostBytes - sum) / unknown) {
        return kMostBytes;
    }
    return sum + average * unknown;
}

}  // namespace nimbrel
