/*
 * Table of texts, each with whether it parses and, if so, the expected scheme, file flag and
 * decoded path. For every text that parses, the test also checks that absoluteString gives back
 * the text unchanged. The cases include upper-case schemes, escapes, an empty or root path, plain
 * paths without a scheme, and a space that makes the text invalid. A separate test checks that the
 * host is kept as written and is empty for a file URL with an empty authority.
 */
#include "platform/foundation/url.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

struct UrlCase {
  const char* name;
  std::string text;
  bool parses;
  std::string scheme;
  bool isFile;
  std::string path;
};

class UrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlTest, ParsesSchemeAndDecodedPath) {
  const UrlCase& c = GetParam();
  const auto url = Url::parse(c.text);
  // ASSERT stops a case whose parse result is wrong before the optional is used.
  ASSERT_EQ(url.has_value(), c.parses);
  // For texts that should not parse, the remaining fields are not checked.
  if (!url) return;
  EXPECT_EQ(url->absoluteString(), c.text);
  EXPECT_EQ(url->scheme(), c.scheme);
  EXPECT_EQ(url->isFileURL(), c.isFile);
  EXPECT_EQ(url->path(), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UrlTest,
    ::testing::Values(UrlCase{"Empty", "", false, "", false, ""},
                      UrlCase{"FileUrl", "file:///tmp/a.pag", true, "file", true, "/tmp/a.pag"},
                      UrlCase{"FileUrlEscapes", "file:///tmp/my%20dir/%E2%9C%93.pag", true, "file", true,
                              "/tmp/my dir/\xE2\x9C\x93.pag"},
                      UrlCase{"FileUrlLocalhost", "file://localhost/tmp/a.pag", true, "file", true, "/tmp/a.pag"},
                      UrlCase{"FileUrlUpperScheme", "FILE:///a", true, "file", true, "/a"},
                      UrlCase{"FileUrlNoPath", "file://", true, "file", true, ""},
                      UrlCase{"FileUrlRoot", "file:///", true, "file", true, "/"},
                      UrlCase{"FileUrlTrailingSlash", "file:///a/b/", true, "file", true, "/a/b/"},
                      UrlCase{"PlainAbsolutePath", "/var/data/a.pag", true, "", false, "/var/data/a.pag"},
                      UrlCase{"PlainRelativePath", "anim/a.pag", true, "", false, "anim/a.pag"},
                      UrlCase{"PathWithSpaceDoesNotParse", "/tmp/my file.pag", false, "", false, ""},
                      UrlCase{"Https", "https://example.com/x%41.pag", true, "https", false, "/xA.pag"},
                      UrlCase{"Asset", "asset://bundle/a.pag", true, "asset", false, "/a.pag"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlHostTest, KeepsTheHost) {
  // Both texts parse, so the results are dereferenced directly.
  EXPECT_EQ(Url::parse("https://example.com/a")->host(), "example.com");
  EXPECT_EQ(Url::parse("file:///a")->host(), "");
}

}  // namespace
}  // namespace foundation
