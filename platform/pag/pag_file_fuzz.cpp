// libFuzzer entry for the PAG file reader: any bytes must read or fail, never crash or over-read.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pag/pag_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = pag::readFile(std::span<const std::uint8_t>(data, size));
  if ((result.file == nullptr) != (result.error != pag::FileReadError::None)) __builtin_trap();
  return 0;
}
