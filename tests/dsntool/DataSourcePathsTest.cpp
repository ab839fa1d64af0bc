// Resolution of relative paths against the tool's folder, for the cases awkward to set up around
// the installed program.
#include <gtest/gtest.h>

#include "DataSourcePaths.h"

namespace {

struct ResolveCase {
  const char* why;
  const char* path;
  const char* base;
  const char* expected;
};

const ResolveCase kResolveCases[] = {
    {"climbing above the root stops at the root", "../../../../x.mdb", "/a/b/", "/x.mdb"},
    {"both separators mix, base without its trailing separator", "..\\../x.mdb", "/a/b/c", "/a/x.mdb"},
    {"a doubled separator in the rest collapses", "data\\\\x.mdb", "/a/", "/a/data/x.mdb"},
    {"an empty path names the base folder itself", "", "/a/b", "/a/b/"},
};

TEST(DataSourcePaths, ResolveRelativePrefix) {
  for (const auto& c : kResolveCases)
    EXPECT_EQ(brellin::ResolveRelativePrefix(c.path, c.base), c.expected) << c.why;
}

}  // namespace
