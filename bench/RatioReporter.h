#pragma once
// A console reporter that keeps each benchmark's CPU time per iteration, so a benchmark
// program can print the ratios it exists for. With repetitions (--benchmark_repetitions, best
// with --benchmark_enable_random_interleaving on a noisy machine) it keeps their median.
// Names are the function name and its arguments: "BM_Herd/1000".

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !medians_.count(name))
        times_[name] = r.GetAdjustedCPUTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians_.insert(name);
        times_[name] = r.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // `a`'s time over `b`'s, or 0 when either did not run.
  double Ratio(const std::string& a, const std::string& b) const {
    const auto x = times_.find(a), y = times_.find(b);
    return x != times_.end() && y != times_.end() && y->second > 0 ? x->second / y->second : 0;
  }
  double Time(const std::string& name) const {
    const auto x = times_.find(name);
    return x != times_.end() ? x->second : 0;
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> medians_;
};

}  // namespace benchsupport
