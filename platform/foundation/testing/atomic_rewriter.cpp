// atomic_rewriter FILE_URL FIRST_GENERATION: rewrites the file atomically with checked contents of
// one generation after another, forever, and writes one byte to stdout after each write. The
// atomic-write test kills it at random moments and then checks that the file is still whole.
// Single-threaded.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/foundation/data_write.h"
#include "platform/foundation/testing/checked_content.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: atomic_rewriter FILE_URL FIRST_GENERATION\n");
    return 64;
  }
  const auto url = foundation::Url::parse(argv[1]);
  if (!url) return 64;
  for (std::uint64_t generation = std::strtoull(argv[2], nullptr, 10);; ++generation) {
    const auto content = foundation::testing::checkedContent(generation);
    if (auto error = foundation::writeData(content, *url, foundation::WritingOptions::Atomic)) {
      std::fprintf(stderr, "atomic_rewriter: %s\n", error->message.c_str());
      return 1;
    }
    const char written = 'w';
    if (::write(STDOUT_FILENO, &written, 1) != 1) return 0;  // the test has gone
  }
}
