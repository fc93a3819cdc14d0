#pragma once
// The console reporter of the benchmarks that compare our code with a bare baseline: it prints as
// usual and keeps each benchmark's time per iteration, so the program can print their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

/// Prints as usual and keeps each benchmark's time per step (the median when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") medians_[name] = r.GetAdjustedCPUTime();
      } else {
        singles_[name] = r.GetAdjustedCPUTime();
      }
    }
  }
  /// The median time of benchmark `name` when it was repeated, else its single time; 0 if it did
  /// not run.
  double time_of(const std::string& name) const {
    if (auto it = medians_.find(name); it != medians_.end()) return it->second;
    if (auto it = singles_.find(name); it != singles_.end()) return it->second;
    return 0;
  }

 private:
  std::map<std::string, double> medians_, singles_;
};

/// The `main` of a benchmark that compares ours with a bare baseline: runs the benchmarks, then
/// prints "`what`: ours T us, bare Bullet T us, ratio R (target <= X)" from the times of the
/// benchmarks named `ours` and `bare`, then whatever `after` prints.
inline int ratio_main(int argc, char** argv, const char* what, const char* ours_label,
                      const char* ours, const char* bare, const char* target,
                      const std::function<void()>& after = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double a = reporter.time_of(ours);
  const double b = reporter.time_of(bare);
  if (a > 0 && b > 0)
    std::printf("%s: %s %.1f us, bare Bullet %.1f us, ratio %.3f (target %s)\n", what, ours_label,
                a, b, a / b, target);
  if (after) after();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
