#include "platform/datafile/FileError.h"

#include "platform/datafile/Quote.h"

namespace rt {

std::string FileError::Line() const {
  // The parts are escaped already where they quote input; the file name may hold anything.
  std::string line = OneLine(file);
  if (this->line > 0) line += ":" + std::to_string(this->line) + ":" + std::to_string(column);
  else if (!where.empty()) line += ": " + where;
  return line + ": " + OneLine(message);
}

}  // namespace rt
