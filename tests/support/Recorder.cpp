#include "support/Recorder.h"

namespace testsupport {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

RT_REGISTER(Recorder) {
  RT_FIELD(label);
  RT_FIELD(recordFrames);
  RT_FIELD(partner);
  RT_OP(Ping);
  RT_OP(Say);
  RT_MESSAGE(Hear);
}

RT_REGISTER(EarlyRecorder) { t.Order(-100); }

}  // namespace testsupport
