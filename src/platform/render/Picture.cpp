/*
 * Encodes a Picture as a PNG through stb_image_write, turning down empty sizes before any file is
 * touched.
 */
#include "platform/render/Picture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace rt {

bool WritePng(const Picture& picture, const std::string& file, std::string& whyNot) {
  // Cleared first, so a reason appended below cannot come from an earlier failure.
  errno = 0;
  if (picture.width <= 0 || picture.height <= 0 ||
      !stbi_write_png(file.c_str(), picture.width, picture.height, 4, picture.pixels.data(), picture.width * 4)) {
    whyNot = file + ": cannot be written" + (errno ? std::string(" (") + std::strerror(errno) + ")" : std::string());
    return false;
  }
  return true;
}

}  // namespace rt
