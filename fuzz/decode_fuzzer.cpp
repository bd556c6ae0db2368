// The fuzzer of the decoders of the compiled files, and of what `dump`,
// `diff`, `view` and `decompile` make of whatever they accept
// (decode_checks.h). A violated property aborts with its description; a
// crash, a leak or undefined behaviour is reported by the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "decode_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string violation = sb::fuzz::check_decoding(input);
  if (!violation.empty()) {
    std::fprintf(stderr, "invariant violated: %s\n", violation.c_str());
    std::abort();
  }
  return 0;
}
