#include "fleet/html_text.h"

#include <gtest/gtest.h>

namespace nimbrel {
namespace {

TEST(HtmlTextTest, EveryCharacterOfMarkupIsEscaped) {
    EXPECT_EQ(htmlText("<script>alert(\"x\" & 'y')</script>"),
              "&lt;script&gt;alert(&quot;x&quot; &amp; &#39;y&#39;)&lt;/script&gt;");
    // Bytes that are not UTF-8 are taken as ISO 8859-1.
    EXPECT_EQ(htmlText("caf\xE9"), "caf\xC3\xA9");
}

}  // namespace
}  // namespace nimbrel
