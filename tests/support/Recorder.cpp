/*
 * Holds the one journal the recorders append to, and registers their fields and operations with
 * the runtime.
 */
#include "support/Recorder.h"

namespace testsupport {

std::vector<std::string>& Journal() {
  // Built on the first call, so no caller can reach it before it exists.
  static std::vector<std::string> journal;
  return journal;
}

RT_REGISTER(Recorder) {
  RT_FIELD(label);
  RT_FIELD(recordFrames);
  RT_FIELD(partner);
  RT_FIELD(pulseSeconds);
  RT_OP(Ping);
  RT_OP(Say);
  RT_OP(DestroyPartnerNow);
  RT_OP(Pulse);
  RT_MESSAGE(Hear);
}

RT_REGISTER(EarlyRecorder) { t.Order(-100); }

void Recorder::DestroyPartnerNow() { rt::Engine::Current().DestroyImmediate(partner.Get()); }

rt::Sequence Recorder::Pulse() {
  // Each turn must suspend or the loop would never give the frame back; pulseSeconds is read anew,
  // so a change counts from the next wait.
  for (;;) {
    // Without an interval it resumes at every frame's sequence step.
    if (pulseSeconds > 0) co_await rt::WaitSeconds(pulseSeconds);
    else co_await rt::NextFrame();
    Note("Resume");
  }
}

}  // namespace testsupport
