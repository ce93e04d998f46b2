/*
 * Checks that openErrorText folds related errno values into one shared message, and passes any
 * other value to the platform's text. Also checks that platformErrorText cuts that text to its
 * buffer and ends it with a line end.
 */
#include "report/error_text.h"

#include <gtest/gtest.h>
#include <cerrno>

namespace nimbrel {
namespace {

TEST(OpenErrorTextTest, ReasonsAnAdministratorTellsApart) {
    struct Case {
        int error;
        const char* expected;
    };
    // The ENOSPC and EROFS rows hit the default branch, so they expect the platform's own wording.
    const Case cases[] = {
        {ENOENT, "No such file or directory\n"}, {ENAMETOOLONG, "No such file or directory\n"},
        {EACCES, "Permission denied\n"},         {EPERM, "Permission denied\n"},
        {EISDIR, "Permission denied\n"},         {ETXTBSY, "Permission denied\n"},
        {EINVAL, "Invalid argument\n"},          {EILSEQ, "Invalid argument\n"},
        {ENOSPC, "No space left on device\n"},  // any other reason: the platform's text
        {EROFS, "Read-only file system\n"},
    };
    for (const Case& c : cases) {
        char buffer[256];
        EXPECT_EQ(openErrorText(c.error, buffer, sizeof buffer), c.expected) << c.error;
    }
}

TEST(PlatformErrorTextTest, CutToTheBufferAndEndedWithALineEnd) {
    char buffer[8];
    // With 8 bytes, the text is cut to 8 - 2 = 6 characters, "No spa", and the line end is added
    // in the last byte.
    EXPECT_EQ(platformErrorText(ENOSPC, buffer, sizeof buffer), "No spa\n");
}

}  // namespace
}  // namespace nimbrel
