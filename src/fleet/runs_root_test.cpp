#include "fleet/runs_root.h"

#include <gtest/gtest.h>

namespace nimbrel {
namespace {

// A run's folder is named by its start in UTC, without the colons that
// some file systems refuse; only such names are taken for the fleet's.
TEST(RunsRootTest, ARunsFolderIsNamedByItsStart) {
    EXPECT_EQ(runFolderName(1797134706), "2026-12-13T040506Z");
    EXPECT_TRUE(isRunFolderName("2026-12-13T040506Z"));
    for (const char* name : {"2026-12-13T04:05:06Z", "2026-12-13T040506", "latest",
                             "2026-12-13T040506Z.old", "2026-12-13t040506Z", ""}) {
        EXPECT_FALSE(isRunFolderName(name)) << name;
    }
}

}  // namespace
}  // namespace nimbrel
