#pragma once
// A console reporter that keeps each benchmark's cost per iteration, so a benchmark program
// can print the ratios it exists for. It keeps three measures of a run: the thread's cycles
// and instructions (the counters a CpuMeter sets, where the machine counts them) and its CPU
// time. Ratios are judged by cycles, the thread's own work, which time spent descheduled on a
// busy machine does not inflate; without cycle counts, by CPU time. With repetitions
// (--benchmark_repetitions, best with --benchmark_enable_random_interleaving on a noisy
// machine) it keeps their medians. A benchmark that takes both halves of a comparison in
// turns reports its own ratios (PairedMeter), kept beside the costs. Names are the function name and its arguments:
// "BM_Herd/1000".

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace benchsupport {

// One benchmark's cost per iteration; 0 where it was not measured.
struct Cost {
  double cycles = 0;
  double instructions = 0;
  double time = 0;  // CPU time, in the benchmark's time unit
  // The measure goals are judged by: cycles where counted, else CPU time.
  double Work() const { return cycles > 0 ? cycles : time; }
};

// One cost over another by each measure; 0 where either lacks it.
struct Ratios {
  double cycles = 0, instructions = 0, time = 0;
  double Work() const { return cycles > 0 ? cycles : time; }
  // "1.021 by cycles (instructions 1.034, CPU time 1.045)", or "1.045 by CPU time (no cycle
  // counts)" where the machine does not count them.
  std::string Text() const {
    char text[128];
    if (cycles > 0)
      std::snprintf(text, sizeof text, "%.3f by cycles (instructions %.3f, CPU time %.3f)", cycles, instructions, time);
    else
      std::snprintf(text, sizeof text, "%.3f by CPU time (no cycle counts)", time);
    return text;
  }
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Coloured on a terminal only, so a saved log reads cleanly.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median) medians_.insert(name);
      if ((r.run_type == Run::RT_Iteration && r.iterations > 0 && !medians_.count(name)) || median) {
        Cost& c = costs_[name];
        c.time = r.GetAdjustedCPUTime();
        c.cycles = Counter(r, "cycles");
        c.instructions = Counter(r, "instructions");
        Ratios& p = paired_[name];
        p.cycles = Counter(r, "cycles_ratio");
        p.instructions = Counter(r, "instructions_ratio");
        p.time = Counter(r, "time_ratio");
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // `a`'s cost over `b`'s.
  Ratios Ratio(const std::string& a, const std::string& b) const {
    const Cost x = Of(a), y = Of(b);
    const auto over = [](double p, double q) { return p > 0 && q > 0 ? p / q : 0; };
    return {over(x.cycles, y.cycles), over(x.instructions, y.instructions), over(x.time, y.time)};
  }
  Cost Of(const std::string& name) const {
    const auto x = costs_.find(name);
    return x != costs_.end() ? x->second : Cost{};
  }
  double Time(const std::string& name) const { return Of(name).time; }
  // The ratios a benchmark measured itself, taking its two halves in turns (a PairedMeter).
  Ratios Paired(const std::string& name) const {
    const auto x = paired_.find(name);
    return x != paired_.end() ? x->second : Ratios{};
  }

 private:
  static double Counter(const Run& r, const char* name) {
    const auto c = r.counters.find(name);
    return c != r.counters.end() ? c->second.value : 0;
  }

  std::map<std::string, Cost> costs_;
  std::map<std::string, Ratios> paired_;
  std::set<std::string> medians_;
};

}  // namespace benchsupport
