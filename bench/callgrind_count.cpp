/*
 * Reads a callgrind profile line by line, tracking the current caller from "fn=" lines and the
 * callee from "cfn=" lines, with NameTable expanding compressed names. After each "calls=" line,
 * the line that follows carries the inclusive cost of those calls. That cost is added when the
 * callee is the wanted function and the caller is not, so recursive calls are not counted twice.
 * The whole run's count comes from the "summary:" or "totals:" line.
 */
#include "callgrind_count.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

namespace bench {

namespace {

// Function names are compressed: the first mention is "(id) name", every
// later one "(id)" alone.
class NameTable {
  public:
    // For example, "(12) foo" stores foo under "(12)" and returns it, and a later "(12)" returns
    // foo. A field not starting with '(' passes through as is. An id that was never defined
    // resolves to an empty name.
    std::string resolve(const std::string& field) {
        if (field.empty() || field[0] != '(') {
            return field;
        }
        std::size_t close = field.find(')');
        std::string id = field.substr(0, close + 1);
        if (close + 1 < field.size()) {
            names_[id] = field.substr(close + 2);
        }
        return names_[id];
    }

  private:
    std::unordered_map<std::string, std::string> names_;
};

// A cost line reads "position cost": "15 2048" gives 2048, and an unparsable line gives 0.
std::uint64_t secondNumber(const std::string& line) {
    std::istringstream in(line);
    std::string position;
    std::uint64_t cost = 0;
    in >> position >> cost;
    return cost;
}

}  // namespace

std::optional<InstructionCount> readCallgrindProfile(const std::string& path,
                                                     const std::string& function) {
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    NameTable names;
    InstructionCount count;
    bool haveTotal = false;
    std::string caller;
    std::string callee;
    bool callCost = false;
    std::string line;
    while (std::getline(in, line)) {
        if (callCost) {
            // The line after "calls=" carries the inclusive cost of those calls.
            if (callee == function && caller != function) {
                count.inFunction += secondNumber(line);
            }
            callCost = false;
        } else if (line.rfind("fn=", 0) == 0) {
            caller = names.resolve(line.substr(3));
        } else if (line.rfind("cfn=", 0) == 0) {
            callee = names.resolve(line.substr(4));
        } else if (line.rfind("calls=", 0) == 0) {
            callCost = true;
        } else if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) {
            count.total = std::stoull(line.substr(line.find(':') + 1));
            haveTotal = true;
        }
    }
    if (!haveTotal) {
        return std::nullopt;
    }
    return count;
}

}  // namespace bench
