/*
 * Measures a thread's work from kernel hardware counters and turns it into per-iteration and ratio
 * figures for a benchmark. CpuCounters reads running totals from a two-counter group, and both
 * meters work by subtracting two readings. CpuMeter sums the stretches between Resume and Pause,
 * while PairedMeter stores each turn and takes medians at the end. Both keep a reference to the
 * counters of the thread that built them, so they must be used on that thread.
 */
#include "support/CpuCounters.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace benchsupport {
namespace {

// Said once per program, whichever thread finds out first.
void SayFallback(const char* why) {
  static std::atomic<bool> said{false};
  // The exchange sets the flag and returns its old value in one step, so of two threads arriving
  // together only one prints.
  if (said.exchange(true)) return;
  std::fprintf(stderr, "cpu counters: cannot count this thread's cycles and instructions (%s); "
               "ratios fall back to CPU time\n", why);
}

double ThreadCpuSeconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#else
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

#if defined(__linux__)
// One hardware counter of this thread, user mode only, in the group led by `leader` (-1: a
// new group, opened stopped so both members start together).
int OpenCounter(std::uint64_t config, int leader) {
  perf_event_attr attr;
  std::memset(&attr, 0, sizeof attr);
  attr.size = sizeof attr;
  attr.type = PERF_TYPE_HARDWARE;
  attr.config = config;
  // Only the leader starts disabled; the member, opened with 0, still waits for it, because a
  // group member counts only while its leader is enabled.
  attr.disabled = leader < 0 ? 1 : 0;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  attr.read_format = PERF_FORMAT_GROUP | PERF_FORMAT_TOTAL_TIME_ENABLED | PERF_FORMAT_TOTAL_TIME_RUNNING;
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, leader, 0));
}
#endif

}  // namespace

CpuCounters& CpuCounters::ThisThread() {
  thread_local CpuCounters counters;
  return counters;
}

CpuCounters::CpuCounters() {
#if defined(__linux__)
  group_ = OpenCounter(PERF_COUNT_HW_CPU_CYCLES, -1);
  if (group_ >= 0) instructions_ = OpenCounter(PERF_COUNT_HW_INSTRUCTIONS, group_);
  if (group_ < 0 || instructions_ < 0) {
    // Saved at once, since later calls, close among them, may overwrite errno.
    const int error = errno;
    char why[160];
    std::snprintf(why, sizeof why, "perf_event_open: %s%s", std::strerror(error),
                  error == EACCES || error == EPERM ? "; see /proc/sys/kernel/perf_event_paranoid"
                  : error == ENOENT                 ? "; no hardware counters here"
                                                    : "");
    // A leader without its member is closed too, because Counted() looks at group_ alone and would
    // otherwise report true for half a group.
    if (group_ >= 0) close(group_);
    group_ = instructions_ = -1;
    SayFallback(why);
    return;
  }
  ioctl(group_, PERF_EVENT_IOC_RESET, PERF_IOC_FLAG_GROUP);
  ioctl(group_, PERF_EVENT_IOC_ENABLE, PERF_IOC_FLAG_GROUP);
#else
  SayFallback("no performance counters on this system");
#endif
}

CpuCounters::~CpuCounters() {
#if defined(__linux__)
  if (instructions_ >= 0) close(instructions_);
  if (group_ >= 0) close(group_);
#endif
}

CpuWork CpuCounters::Read() const {
  CpuWork w;
  w.cpuSeconds = ThreadCpuSeconds();
#if defined(__linux__)
  if (group_ < 0) return w;
  // The group's layout: count, time enabled, time running, then cycles and instructions.
  std::uint64_t values[5] = {};
  if (read(group_, values, sizeof values) != static_cast<ssize_t>(sizeof values) || values[0] != 2) return w;
  // Shared with other users of the counters, the group may have run part of the time only:
  // scale up to the whole, as an estimate.
  const double scale = values[2] > 0 ? static_cast<double>(values[1]) / static_cast<double>(values[2]) : 1;
  // Enabled for 10 ms but running for 5 gives a scale of 2, so 1000 counted cycles become 2000; a
  // running time of 0 keeps the scale at 1 and avoids dividing by zero.
  w.cycles = static_cast<double>(values[3]) * scale;
  w.instructions = static_cast<double>(values[4]) * scale;
#endif
  return w;
}

CpuMeter::CpuMeter(benchmark::State& state) : state_(state), counters_(CpuCounters::ThisThread()) {
  start_ = counters_.Read();
}

void CpuMeter::Pause() {
  // A second Pause adds nothing, so Finish may call it whether or not the loop ended paused.
  if (!running_) return;
  total_ += counters_.Read() - start_;
  running_ = false;
}

void CpuMeter::Resume() {
  if (running_) return;
  start_ = counters_.Read();
  running_ = true;
}

CpuWork CpuMeter::Finish() {
  Pause();
  if (counters_.Counted()) {
    state_.counters["cycles"] = benchmark::Counter(total_.cycles, benchmark::Counter::kAvgIterations);
    state_.counters["instructions"] = benchmark::Counter(total_.instructions, benchmark::Counter::kAvgIterations);
  }
  return total_;
}

PairedMeter::PairedMeter(benchmark::State& state) : state_(state), counters_(CpuCounters::ThisThread()) {
  pairs_.reserve(4096);
}

void PairedMeter::Add(int half, const CpuWork& work) {
  // Half 0 repeated stays in the same turn; last_ starts at 1 so that the very first half 0 opens
  // a pair. The first call must be for half 0, since back() needs a pair to exist.
  if (half == 0 && last_ == 1) pairs_.emplace_back();
  last_ = half;
  pairs_.back()[static_cast<size_t>(half)] += work;
}

void PairedMeter::Finish(const char* first, const char* second, int steps) {
  // The median over the pairs of first over second by one measure; 0 when unmeasured.
  std::vector<double> ratios;
  ratios.reserve(pairs_.size());
  const auto median = [&](double CpuWork::*measure) {
    ratios.clear();
    for (const auto& p : pairs_) {
      if (p[0].*measure > 0 && p[1].*measure > 0) ratios.push_back(p[0].*measure / p[1].*measure);
    }
    if (ratios.empty()) return 0.0;
    const auto mid = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), mid, ratios.end());
    if (ratios.size() % 2 == 1) return *mid;
    // With an even count, mid is the upper middle and nth_element has put nothing larger before
    // it, so the largest there is the lower middle: 4, 1, 3, 2 gives 3 and 2, hence 2.5.
    return (*mid + *std::max_element(ratios.begin(), mid)) / 2;
  };
  if (counters_.Counted()) {
    state_.counters["cycles_ratio"] = median(&CpuWork::cycles);
    state_.counters["instructions_ratio"] = median(&CpuWork::instructions);
  }
  state_.counters["time_ratio"] = median(&CpuWork::cpuSeconds);
  CpuWork a, b;
  for (const auto& p : pairs_) {
    a += p[0];
    b += p[1];
  }
  // Converts seconds to microseconds per step, which kAvgIterations then divides by the
  // iterations: 0.002 s over 100 iterations of 4 steps becomes 500, then 5 us. It needs a nonzero
  // steps.
  const double perStep = 1e6 / steps;
  state_.counters[std::string(first) + "_us"] =
      benchmark::Counter(a.cpuSeconds * perStep, benchmark::Counter::kAvgIterations);
  state_.counters[std::string(second) + "_us"] =
      benchmark::Counter(b.cpuSeconds * perStep, benchmark::Counter::kAvgIterations);
}

}  // namespace benchsupport
