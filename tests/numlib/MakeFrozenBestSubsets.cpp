// Writes the digest of BESTSUBSET's answers on the frozen cases, through the library given:
//   make_frozen_bestsubsets LIBRARY OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>

#include "FrozenBestSubsets.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_frozen_bestsubsets LIBRARY OUTPUT\n";
    return 2;
  }
  const platform::LibraryLoader library(argv[1]);
  const auto proc = library.Bind<quenlib::TBestSubsetProc>("BESTSUBSET");
  std::ofstream out(argv[2]);
  for (const frozen_test::Case& c : frozen_test::Cases()) out << frozen_test::Digest(proc, c);
  return out ? 0 : 1;
}
