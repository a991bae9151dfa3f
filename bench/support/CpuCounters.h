#pragma once
// The calling thread's own work, for benchmarks whose ratios must hold on a shared, noisy
// machine: user-mode CPU cycles and instructions retired, read from the kernel's performance
// counters, beside the thread's CPU time. Cycles and instructions grow only while the thread
// itself runs in user mode, so time it spends descheduled, or in the kernel, adds nothing.
//
// A thread's counters open on its first use and stay open for the thread's life. Where they
// cannot be opened (no performance monitoring unit, as in many virtual machines; a kernel
// that forbids them; another OS) the program says so once on stderr and the reader goes on
// with CPU time alone: Counted() is false and cycles and instructions read 0. Nothing fails.
//
// CpuMeter wraps a benchmark's timed loop: it counts while the loop runs (Pause and Resume
// follow the benchmark's own PauseTiming and ResumeTiming) and reports the counts per
// iteration as the benchmark counters "cycles" and "instructions", which RatioReporter reads.
//
// PairedMeter measures the two halves of a comparison taken in turns inside one benchmark
// loop (a few steps of one, as many of the other, ...), so both halves run under the same
// load from moment to moment and a machine that slows down for seconds at a time slows both
// alike. Each turn of the first half and the turn of the second after it make a pair; the
// ratio reported is the median over the pairs of first over second, so a burst of load that
// falls on one turn only moves one pair. It sets the counters "cycles_ratio",
// "instructions_ratio" and "time_ratio" (CPU time), and each half's mean CPU time per step.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace benchsupport {

struct CpuWork {
  double cycles = 0;        // user-mode CPU cycles
  double instructions = 0;  // user-mode instructions retired
  double cpuSeconds = 0;    // the thread's CPU time, user and kernel (s)

  CpuWork& operator+=(const CpuWork& o) {
    cycles += o.cycles;
    instructions += o.instructions;
    cpuSeconds += o.cpuSeconds;
    return *this;
  }
  friend CpuWork operator-(CpuWork a, const CpuWork& b) {
    a.cycles -= b.cycles;
    a.instructions -= b.instructions;
    a.cpuSeconds -= b.cpuSeconds;
    return a;
  }
};

class CpuCounters {
 public:
  // The calling thread's counters, opened on first use.
  static CpuCounters& ThisThread();

  ~CpuCounters();
  CpuCounters(const CpuCounters&) = delete;
  CpuCounters& operator=(const CpuCounters&) = delete;

  // Whether cycles and instructions are real counts; false after the fallback to CPU time.
  bool Counted() const { return group_ >= 0; }
  // Totals since the counters opened (CPU time since the thread started).
  CpuWork Read() const;

 private:
  CpuCounters();
  int group_ = -1;         // the cycle counter, leader of the group (-1: not counting)
  int instructions_ = -1;  // the instruction counter, read with its leader
};

// Counts a benchmark's timed loop; construct it right before the loop.
class CpuMeter {
 public:
  explicit CpuMeter(benchmark::State& state);
  void Pause();
  void Resume();
  // Stops counting and sets the per-iteration counters (none when nothing is counted).
  // Returns the loop's whole work.
  CpuWork Finish();

 private:
  benchmark::State& state_;
  CpuCounters& counters_;
  CpuWork total_;
  CpuWork start_;
  bool running_ = true;
};

// Two halves measured in turns; construct it right before the loop.
class PairedMeter {
 public:
  explicit PairedMeter(benchmark::State& state);
  // Runs `work` as part of half 0 or half 1 and adds what it cost to that half's current
  // turn. Half 0 after half 1 begins the next pair.
  template <class Work>
  void Measure(int half, Work&& work) {
    const CpuWork start = counters_.Read();
    work();
    Add(half, counters_.Read() - start);
  }
  // Sets the ratio counters, half 0 over half 1, and each half's CPU time per step as
  // "<name>_us", a benchmark iteration being `steps` steps of each half.
  void Finish(const char* first, const char* second, int steps);

 private:
  void Add(int half, const CpuWork& work);

  benchmark::State& state_;
  CpuCounters& counters_;
  std::vector<std::array<CpuWork, 2>> pairs_;
  int last_ = 1;  // the half measured last
};

}  // namespace benchsupport
