#pragma once
// Reveals a text label letter by letter, as if typed.
//
// Restart() takes the label's current full text (when the label still shows what this
// effect last wrote, the text it was revealing), empties the label and reveals the text
// again from the start at `charactersPerSecond`, counted in game time from the moment of
// the call: after t seconds the label shows the first floor(t * rate) letters. Letters are
// UTF-8 characters, never parts of one. Stop() ends the reveal and leaves the label as it
// is; Finish() shows the whole text at once. With `playOnEnable` the reveal restarts each
// time the effect is enabled.
// The label is `label`, or the Text on the same object when `label` is not set.

#include "platform/ui/Text.h"

#include <string>

namespace rt {

class Typewriter : public Behaviour {
  RT_COMPONENT(Typewriter, Behaviour)
 public:
  Ref<Text> label;                  // the label to type into (default: the Text beside it)
  float charactersPerSecond = 20;   // letters revealed per second of game time
  bool playOnEnable = false;

  void Restart();
  void Stop() { revealing_ = false; }
  void Finish();
  bool IsRevealing() const { return revealing_; }
  const std::string& FullText() const { return full_; }

  void OnEnable() override;
  void Update() override;

 private:
  Text* Label() const;
  void Show(size_t letters);

  std::string full_;       // the text being revealed
  std::string written_;    // what this effect last put on the label
  double startTime_ = 0;   // game time of the restart (s)
  size_t shown_ = 0;       // letters shown
  bool revealing_ = false;
};

}  // namespace rt
