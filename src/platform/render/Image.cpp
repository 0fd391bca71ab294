/*
 * Moves pictures between Image buffers and disk through stb, each call standing alone. Both
 * directions return false on failure and, if `error` is not null, fill it with a message naming
 * the path. Pixels are packed without padding, width * channels bytes a row: the writer checks
 * this and the reader produces it.
 */
#include "platform/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace sky {

bool writePng(const std::string& path, const Image& image, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "image \"" + path + "\": " + why;
    return false;
  };
  if (image.width <= 0 || image.height <= 0 || image.channels < 1 || image.channels > 4) return fail("empty image");
  // stb is not told the buffer's length, so a mismatch has to stop here: 4 x 2 RGB needs exactly
  // 24 bytes.
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                 static_cast<std::size_t>(image.channels)) {
    return fail("pixel data does not match the image size");
  }
  // Written next to the target, then renamed, so an interrupted write never leaves half a file.
  const std::string temporary = path + ".part";
  if (!stbi_write_png(temporary.c_str(), image.width, image.height, image.channels, image.pixels.data(),
                      image.width * image.channels)) {
    std::remove(temporary.c_str());
    return fail("cannot write the file");
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    return fail(ec.message());
  }
  return true;
}

bool readImage(const std::string& path, Image& image, std::string* error, int channels) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, channels);
  if (data == nullptr) {
    if (error) *error = "image \"" + path + "\": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read");
    return false;
  }
  image.width = w;
  image.height = h;
  // stb reports the file's own count in n even after converting, so a requested count wins: an RGB
  // file read with 4 gives n = 3 but 4 bytes a pixel.
  image.channels = channels > 0 ? channels : n;
  image.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                       static_cast<std::size_t>(image.channels));
  stbi_image_free(data);
  return true;
}

}  // namespace sky
