// BESTSUBSET gives the rows it gave before the search knew the cap and the number of models kept
// per size: the same status, lists, rows in the same order and the same bits in every row, on the
// leaps fixtures and on capped, ordered, forced, VIF-limited, collinear and perfect-fit cases.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "FrozenBestSubsets.h"

namespace {

std::map<std::string, std::string> FrozenDigests() {
  std::ifstream in(std::string(KORVANA_TEST_DIR) + "/frozen_bestsubsets.txt");
  std::map<std::string, std::string> digests;
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.rfind("case ", 0) == 0) name = line.substr(5);
    digests[name] += line + "\n";
  }
  return digests;
}

TEST(FrozenBestSubsets, EveryCaseGivesTheFrozenAnswers) {
  const auto frozen = FrozenDigests();
  const auto proc = numlib_test::Library().Bind<quenlib::TBestSubsetProc>("BESTSUBSET");
  const auto cases = frozen_test::Cases();
  ASSERT_EQ(frozen.size(), cases.size());
  for (const frozen_test::Case& c : cases) {
    ASSERT_TRUE(frozen.count(c.name)) << c.name;
    const std::string now = frozen_test::Digest(proc, c);
    if (now == frozen.at(c.name)) continue;
    // The first line that differs, for the report.
    std::istringstream a(frozen.at(c.name)), b(now);
    std::string la, lb;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) {}
    ADD_FAILURE() << c.name << ":\n  frozen: " << la << "\n  now:    " << lb;
  }
}

}  // namespace
