#include "fleet/node_list.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "system/descriptor_io.h"

namespace nimbrel {
namespace {

using namespace std::string_literals;

struct Read {
    bool ok = false;
    std::vector<std::string> names;
    std::string complaint;
};

// Reads `list` from a file that holds it.
Read readList(const std::string& list) {
    Read read;
    const int fd = ::memfd_create("nodes.txt", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(writeAll(fd, list), 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    read.ok = readNodeList(fd, "nodes.txt", read.names, read.complaint);
    ::close(fd);
    return read;
}

const std::string k64(64, 'n');
const std::string kTooLong = "nodes.txt:2: the node name cannot exceed 64 characters";

// A name of 64 bytes after a byte order mark is a name; one of 65 is refused
// on the first line, as without the mark.
TEST(NodeListTest, AByteOrderMarkCountsNoByteOfTheName) {
    const Read longest = readList("\xEF\xBB\xBF" + k64 + "\n");
    EXPECT_TRUE(longest.ok) << longest.complaint;
    EXPECT_EQ(longest.names, std::vector<std::string>{k64});
    const Read over = readList("\xEF\xBB\xBF" + k64 + "n\n");
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.complaint, "nodes.txt:1: the node name cannot exceed 64 characters");
}

TEST(NodeListTest, TakesTheNamesAsTyped) {
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"a line of a TAB alone is blank", "\t\nledger\n", {"ledger"}},
        {"a name of 64 bytes, CR LF", k64 + "\r\nledger", {k64, "ledger"}},
        {"a long comment", "#" + std::string(100000, 'c') + "\nledger\n", {"ledger"}},
        {"a long line of blanks", std::string(100000, ' ') + "\r\nledger\n", {"ledger"}},
        {"a CR inside a name", "led\rger\n", {"led\rger"}},
        // A UTF-8 byte order mark at the start is dropped; anywhere else,
        // or a part of one, is the name's.
        {"a byte order mark", "\xEF\xBB\xBFledger\r\npayroll\n", {"ledger", "payroll"}},
        {"a mark before a comment", "\xEF\xBB\xBF# nodes\nledger\n", {"ledger"}},
        {"a mark alone on the first line", "\xEF\xBB\xBF\nledger\n", {"ledger"}},
        {"a mark on the second line",
         "ledger\n\xEF\xBB\xBFpayroll\n",
         {"ledger", "\xEF\xBB\xBFpayroll"}},
        {"two bytes of a mark", "\xEF\xBBledger\n", {"\xEF\xBBledger"}},
        {"a mark's first byte, then a line end", "\xEF\nledger\n", {"\xEF", "ledger"}},
        {"two bytes of a mark, then the end", "\xEF\xBB", {"\xEF\xBB"}},
        {"a mark twice", "\xEF\xBB\xBF\xEF\xBB\xBFledger", {"\xEF\xBB\xBFledger"}},
    };
    for (const auto& c : cases) {
        const Read read = readList(c.list);
        EXPECT_TRUE(read.ok) << c.name << ": " << read.complaint;
        EXPECT_EQ(read.names, c.names) << c.name;
    }
}

TEST(NodeListTest, RefusesALineLongerThanANameWithItsNumber) {
    struct Case {
        const char* name;
        std::string list;
    };
    const std::vector<Case> cases = {
        {"65 bytes", "ledger\n" + k64 + "n\n"},
        {"65 bytes at the end, no line end", "ledger\n" + k64 + "n"},
        {"65 bytes and a CR", "ledger\r\n" + k64 + "n\r\n"},
        {"64 bytes, a CR and more", "ledger\n" + k64 + "\rn\n"},
        {"a name after many blanks", "ledger\n" + std::string(1000, ' ') + "n\n"},
        {"a megabyte", "ledger\n" + std::string(1 << 20, 'n') + "\n"},
    };
    for (const auto& c : cases) {
        const Read read = readList(c.list);
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_EQ(read.complaint, kTooLong) << c.name;
    }
}

// Two lines that would be one node in the outputs refuse the list, the
// message naming both lines; names the outputs keep apart are taken.
TEST(NodeListTest, RefusesTwoNamesTheOutputsWouldWriteAlike) {
    struct Case {
        const char* name;
        std::string list;
        std::string complaint;  // empty: taken
    };
    const std::vector<Case> cases = {
        {"the same bytes", "ledger\npayroll\nledger\n",
         "nodes.txt:3: the node name was already given on line 1"},
        {"ISO 8859-1, then UTF-8", "ledger\ncaf\xE9\n# a comment\ncaf\xC3\xA9\n",
         "nodes.txt:4: the node name is written \"caf\xC3\xA9\" in the outputs, as the other "
         "spelling on line 2 is"},
        {"UTF-8, then ISO 8859-1", "caf\xC3\xA9\r\ncaf\xE9\r\n",
         "nodes.txt:2: the node name is written \"caf\xC3\xA9\" in the outputs, as the other "
         "spelling on line 1 is"},
        {"two ISO 8859-1 names", "caf\xE9\ncaf\xE8\n", ""},
        {"a name and its NUL", "led\0ger\n"s, "nodes.txt:1: the node name holds a NUL byte"},
        {"a name in ISO 8859-1 alone", "caf\xE9\nledger\n", ""},
    };
    for (const auto& c : cases) {
        const Read read = readList(c.list);
        EXPECT_EQ(read.ok, c.complaint.empty()) << c.name;
        EXPECT_EQ(read.complaint, c.complaint) << c.name;
    }
}

// A line too long for a name is refused as it comes, without waiting for
// the rest of the list: an endless one would never end.
TEST(NodeListTest, RefusesATooLongLineBeforeTheListEnds) {
    int ends[2];
    ASSERT_EQ(::pipe(std::data(ends)), 0);
    ASSERT_EQ(writeAll(ends[1], "ledger\n" + std::string(100, 'n')), 0);
    std::vector<std::string> names;
    std::string complaint;
    std::future<bool> read = std::async(
        std::launch::async, [&] { return readNodeList(ends[0], "nodes.txt", names, complaint); });
    const bool answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    ::close(ends[1]);  // lets a reader that waits for more see the end
    EXPECT_TRUE(answered) << "still reading a list whose second line is too long";
    EXPECT_FALSE(read.get());
    EXPECT_EQ(complaint, kTooLong);
    ::close(ends[0]);
}

}  // namespace
}  // namespace nimbrel
