#pragma once
// One problem of a data file (a scene, a template, an input script, an animator controller),
// as every reader reports it: one line that names the file, where in it, what was expected
// and what was found.
//   assets/scenes/GamePlay.json: /objects/3/components/0/fields/LevelTime: expected float, found string "ninety"
// A syntax error gives the line and column instead of the JSON path:
//   assets/scenes/GamePlay.json:12:7: syntax error while parsing object - unexpected '}'; expected string literal
// and a problem of the file itself neither:
//   assets/animators/Deer.json: expected an animator controller file, found a folder

#include <string>

namespace rt {

struct FileError {
  std::string file;
  std::string where;    // JSON pointer ("/objects/0/name", "/" for the whole document); empty for the file itself
  std::string message;  // "expected X, found Y"
  int line = 0, column = 0;  // syntax errors only (1-based)

  // "FILE: WHERE: MESSAGE", "FILE:LINE:COLUMN: MESSAGE" or "FILE: MESSAGE", always one line.
  std::string Line() const;
};

}  // namespace rt
