#include <benchmark/benchmark.h>

#include "app/message.h"

int main(int argc, char** argv) {
  // A failure inside a timed loop would otherwise print one line per repetition.
  BKSetMessageHandler([](const std::string&, BKIcon, BKButtons) { return BKAnswer::ok; });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
