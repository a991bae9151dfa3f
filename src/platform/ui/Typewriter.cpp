#include "platform/ui/Typewriter.h"

#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace rt {

RT_REGISTER(Typewriter) {
  RT_FIELD(label);
  RT_FIELD(charactersPerSecond);
  RT_FIELD(playOnEnable);
  RT_OP(Restart);
  RT_OP(Stop);
  RT_OP(Finish);
}

namespace {
// Byte length of the first `letters` UTF-8 characters of `s`.
size_t PrefixBytes(const std::string& s, size_t letters) {
  size_t i = 0;
  while (i < s.size() && letters > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;  // continuation bytes
    --letters;
  }
  return i;
}

size_t LetterCount(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}
}  // namespace

Text* Typewriter::Label() const {
  if (Text* t = label.Get()) return t;
  return GetComponent<Text>();
}

void Typewriter::Show(size_t letters) {
  Text* t = Label();
  if (!t) return;
  shown_ = letters;
  written_.assign(full_, 0, PrefixBytes(full_, letters));
  t->text = written_;
}

void Typewriter::Restart() {
  Text* t = Label();
  if (!t) return;
  // The label shows our partial text while revealing; anything else was written since.
  if (!(revealing_ && t->text == written_)) full_ = t->text;
  startTime_ = Engine::Current().Time();
  revealing_ = true;
  Show(0);
}

void Typewriter::Finish() {
  if (!revealing_) return;
  revealing_ = false;
  Show(LetterCount(full_));
}

void Typewriter::OnEnable() {
  if (playOnEnable) Restart();
}

void Typewriter::Update() {
  if (!revealing_) return;
  double elapsed = Engine::Current().Time() - startTime_;
  size_t total = LetterCount(full_);
  // A hair of slack so that 0.1 s at 10 letters/s is one letter, not zero. A rate of zero
  // or less has nothing to wait for: it shows the whole text.
  double typed = std::floor(elapsed * charactersPerSecond + 1e-6);
  size_t letters = charactersPerSecond > 0 && typed < double(total) ? static_cast<size_t>(std::max(typed, 0.0)) : total;
  if (letters >= total) {
    revealing_ = false;
    Show(total);
  } else if (letters != shown_) {
    Show(letters);
  }
}

}  // namespace rt
