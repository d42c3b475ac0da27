// Draws the program's icon from its text description and writes it as an icon file holding one
// 32-bit PNG image. Built and run on the build machine.
//
//   icon_tool <description.txt> <output.ico>
//
// The description holds one instruction a line ('#' starts a comment):
//   size <width> <height>
//   rectangle <left> <top> <right> <bottom> fill <RRGGBBAA>
//   rounded-rectangle <left> <top> <right> <bottom> radius <r> fill <RRGGBBAA>
//   polyline width <w> stroke <RRGGBBAA> points <x,y> <x,y> ...   (round ends and joins)
// Each pixel is sampled 8 x 8 times, so edges are smooth.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A colour or pixel with straight channels from 0 to 1; a default one is fully transparent, which
// is how every canvas pixel starts.
struct Colour {
  double r = 0, g = 0, b = 0, a = 0;  // 0 to 1, not premultiplied
};

// Takes exactly eight hex digits and splits them high to low into red, green, blue and alpha, each
// scaled from 0..255 to 0..1; for example "FF800040" gives 1, about 0.502, 0 and about 0.251.
Colour parseColour(const std::string& text) {
  if (text.size() != 8) {
    throw std::runtime_error("a colour is RRGGBBAA: " + text);
  }
  const unsigned long value = std::stoul(text, nullptr, 16);
  return {((value >> 24) & 0xff) / 255.0, ((value >> 16) & 0xff) / 255.0,
          ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0};
}

class Canvas {
 public:
  // Pixels start fully transparent; draw checks that width and height lie in 1..256 before it
  // makes a canvas.
  Canvas(int width, int height) : width_(width), height_(height), pixels_(width * height) {}

  // Covers each pixel with `colour` in the share of its samples for which `inside` holds.
  void fill(const std::function<bool(double, double)>& inside, const Colour& colour) {
    // Samples sit at the centres of an 8 x 8 grid in each pixel: for pixel (3, 5) the first is
    // (3.0625, 5.0625) and the last (3.9375, 5.9375).
    constexpr int kSamples = 8;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
          }
        }
        // Coverage scales the colour's own alpha: an opaque colour that hits 16 of the 64 samples
        // is blended with alpha 0.25, and a pixel that no sample hits is left untouched.
        if (hits > 0) {
          blend(pixels_[y * width_ + x], colour, colour.a * hits / (kSamples * kSamples));
        }
      }
    }
  }

  // Rows of RGBA bytes.
  std::vector<uint8_t> rgba() const {
    // Pixels are stored row by row from the top, so the bytes come out as R, G, B, A for each
    // pixel in that order, each channel clamped and rounded to 0..255.
    std::vector<uint8_t> bytes;
    for (const Colour& p : pixels_) {
      for (double channel : {p.r, p.g, p.b, p.a}) {
        bytes.push_back(static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255)));
      }
    }
    return bytes;
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  // Source-over compositing of straight colours: the new alpha is alpha + under.a x (1 - alpha),
  // and each channel is the alpha-weighted mix divided by it. Over a transparent pixel with alpha
  // 0.25, a is 0.25 and the channel equals over's, so edge pixels keep the shape's colour and lose
  // only opacity.
  static void blend(Colour& under, const Colour& over, double alpha) {
    const double a = alpha + under.a * (1 - alpha);
    // Both alphas are zero, so there is nothing to show, and dividing by a would divide by zero.
    if (a <= 0) {
      return;
    }
    under.r = (over.r * alpha + under.r * under.a * (1 - alpha)) / a;
    under.g = (over.g * alpha + under.g * under.a * (1 - alpha)) / a;
    under.b = (over.b * alpha + under.b * under.a * (1 - alpha)) / a;
    under.a = a;
  }

  int width_;
  int height_;
  std::vector<Colour> pixels_;
};

// Projects the point onto the segment and clamps the parameter t to 0..1, so a point beyond an end
// is measured to that end. For (0,0)-(10,0) and the point (12,3), t is 1.2, clamped to 1, and the
// distance is hypot(2,3), about 3.61. A zero-length segment gives the distance to its one point.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  const double t =
      length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Reads the next word and throws unless it is exactly the keyword, so the keywords must come in
// the order the grammar gives.
void expect(std::istringstream& line, const std::string& word) {
  std::string got;
  if (!(line >> got) || got != word) {
    throw std::runtime_error("expected '" + word + "'");
  }
}

// Parses the whole description first and stores each shape as a closure, then paints only once the
// size is known. Shapes are painted in file order, each blended over the earlier ones, so the size
// line may appear anywhere, and a later size line overrides an earlier one.
Canvas draw(std::istream& description) {
  std::vector<std::function<void(Canvas&)>> shapes;
  int width = 0, height = 0;
  std::string text;
  int number = 0;
  while (std::getline(description, text)) {
    // Counted before any line is skipped, so blank and comment lines keep error messages in step
    // with the file's line numbers.
    ++number;
    // Everything from '#' on is dropped; a line with no '#' is kept whole, because npos makes
    // substr take the rest.
    text = text.substr(0, text.find('#'));
    std::istringstream line(text);
    std::string command;
    if (!(line >> command)) {
      continue;
    }
    try {
      if (command == "size") {
        line >> width >> height;
      } else if (command == "rectangle" || command == "rounded-rectangle") {
        // A plain rectangle is a rounded one with radius 0: the inner rectangle below is then the
        // rectangle itself, and every point in it is at distance 0.
        double left, top, right, bottom, radius = 0;
        line >> left >> top >> right >> bottom;
        if (command == "rounded-rectangle") {
          expect(line, "radius");
          line >> radius;
        }
        expect(line, "fill");
        std::string colour;
        line >> colour;
        const Colour fill = parseColour(colour);
        // The closures capture by value, so they keep their own copies after this iteration's
        // locals are gone.
        shapes.push_back([=](Canvas& canvas) {
          canvas.fill(
              [=](double x, double y) {
                if (x < left || x > right || y < top || y > bottom) {
                  return false;
                }
                // Distance from the inner rectangle whose corners are the arcs' centres.
                const double cx = std::clamp(x, left + radius, right - radius);
                const double cy = std::clamp(y, top + radius, bottom - radius);
                // For the rectangle 0 0 32 32 with radius 4, the point (1,1) clamps to (4,4) and
                // lies about 4.24 away, so the corner is cut; the point (1,16) clamps to (4,16),
                // only 3 away, so it is inside.
                return std::hypot(x - cx, y - cy) <= radius;
              },
              fill);
        });
      } else if (command == "polyline") {
        double strokeWidth;
        std::string colour;
        expect(line, "width");
        line >> strokeWidth;
        expect(line, "stroke");
        line >> colour;
        expect(line, "points");
        std::vector<std::array<double, 2>> points;
        std::string point;
        // A string read fails only when the line has run out, so this loop always leaves the
        // stream at its end and the number check below passes.
        while (line >> point) {
          const size_t comma = point.find(',');
          if (comma == std::string::npos) {
            throw std::runtime_error("a point is x,y: " + point);
          }
          // std::stod throws on a coordinate that does not start with a number; the catch below
          // adds the line number.
          points.push_back({std::stod(point.substr(0, comma)), std::stod(point.substr(comma + 1))});
        }
        if (points.size() < 2) {
          throw std::runtime_error("a polyline needs two points");
        }
        const Colour stroke = parseColour(colour);
        shapes.push_back([=](Canvas& canvas) {
          canvas.fill(
              [=](double x, double y) {
                // Coverage is the union of capsules of radius strokeWidth / 2 around each segment,
                // which gives the round ends and joins.
                for (size_t i = 1; i < points.size(); ++i) {
                  if (distanceToSegment(x, y, points[i - 1][0], points[i - 1][1], points[i][0],
                                        points[i][1]) <= strokeWidth / 2) {
                    return true;
                  }
                }
                return false;
              },
              stroke);
        });
      } else {
        throw std::runtime_error("unknown instruction '" + command + "'");
      }
      // A numeric read that failed before the end of the line means a word that is not a number; a
      // read that failed only because the line ended does not trip this check.
      if (line.fail() && !line.eof()) {
        throw std::runtime_error("malformed numbers");
      }
    } catch (const std::exception& error) {
      throw std::runtime_error("line " + std::to_string(number) + ": " + error.what());
    }
  }
  // The limit matches the icon entry, whose width and height are one byte each, with 0 meaning
  // 256.
  if (width <= 0 || height <= 0 || width > 256 || height > 256) {
    throw std::runtime_error("the description needs a size from 1 x 1 to 256 x 256");
  }
  Canvas canvas(width, height);
  for (const auto& shape : shapes) {
    shape(canvas);
  }
  return canvas;
}

// ---- PNG, with its image data in stored (uncompressed) deflate blocks ----

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // The lookup table is built once, on the first call, for byte-at-a-time CRC-32, as PNG chunks
  // need.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) {
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      }
      t[n] = c;
    }
    return t;
  }();
  // Inverting on entry and on exit lets a result be passed back in as crc to continue over more
  // data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  }
  return ~crc;
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

void putLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
}

// The length counts only the data, while the CRC covers the type and the data but not the length,
// which is why type and data are joined in body first.
void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  putBigEndian(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  putBigEndian(png, crc32(body.data(), body.size()));
}

// Wraps the data in a zlib stream: a two-byte header, then stored deflate blocks of at most 65535
// bytes, since their length field is 16 bits, then the Adler-32 checksum. A 256 x 256 image has
// 256 x 1025 = 262400 bytes of rows, which gives four full blocks and a last one of 260 bytes.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t offset = 0;
  // A do-while loop, so empty data still yields one final block of length zero.
  do {
    const size_t length = std::min<size_t>(data.size() - offset, 65535);
    const bool last = offset + length == data.size();
    // This byte is the block header: bit 0 marks the last block, and the zero bits above it select
    // the stored type.
    out.push_back(last ? 1 : 0);
    putLittleEndian(out, static_cast<uint32_t>(length), 2);
    // The length is followed by its one's complement, as stored blocks require.
    putLittleEndian(out, static_cast<uint32_t>(~length & 0xffff), 2);
    out.insert(out.end(), data.begin() + offset, data.begin() + offset + length);
    offset += length;
  } while (offset < data.size());
  // Adler-32 of the uncompressed data: a is 1 plus the sum of the bytes, b is the sum of the
  // running values of a, both modulo 65521, and they are written b first, then a.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian(out, (b << 16) | a);
  return out;
}

// Each row of the image data begins with a filter-type byte, here 0, so the raw RGBA bytes pass
// unchanged into the uncompressed zlib stream.
std::vector<uint8_t> encodePng(const Canvas& canvas) {
  const std::vector<uint8_t> rgba = canvas.rgba();
  std::vector<uint8_t> rows;
  const size_t stride = static_cast<size_t>(canvas.width()) * 4;
  for (int y = 0; y < canvas.height(); ++y) {
    rows.push_back(0);  // no filter
    rows.insert(rows.end(), rgba.begin() + y * stride, rgba.begin() + (y + 1) * stride);
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  putBigEndian(header, static_cast<uint32_t>(canvas.width()));
  putBigEndian(header, static_cast<uint32_t>(canvas.height()));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, deflate, no interlace
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", zlibStored(rows));
  putChunk(png, "IEND", {});
  return png;
}

// An icon file with one entry, the PNG image as it is.
std::vector<uint8_t> encodeIcon(const Canvas& canvas, const std::vector<uint8_t>& png) {
  std::vector<uint8_t> icon;
  putLittleEndian(icon, 0, 2);                                 // reserved
  putLittleEndian(icon, 1, 2);                                 // an icon
  putLittleEndian(icon, 1, 2);                                 // one image
  icon.push_back(static_cast<uint8_t>(canvas.width() % 256));  // 0 stands for 256
  icon.push_back(static_cast<uint8_t>(canvas.height() % 256));
  icon.push_back(0);             // no palette
  icon.push_back(0);             // reserved
  putLittleEndian(icon, 1, 2);   // planes
  putLittleEndian(icon, 32, 2);  // bits per pixel
  putLittleEndian(icon, static_cast<uint32_t>(png.size()), 4);
  putLittleEndian(icon, 6 + 16, 4);  // the image follows the one entry
  icon.insert(icon.end(), png.begin(), png.end());
  return icon;
}

}  // namespace

// Exits with 2 for wrong usage, 1 for any failure to read, parse, encode or write, and 0 on
// success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: icon_tool <description.txt> <output.ico>\n";
    return 2;
  }
  try {
    std::ifstream description(argv[1]);
    if (!description) {
      throw std::runtime_error(std::string("can't read ") + argv[1]);
    }
    const Canvas canvas = draw(description);
    const std::vector<uint8_t> icon = encodeIcon(canvas, encodePng(canvas));
    // Opened only after drawing and encoding succeed, so a bad description never creates the
    // output file.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(icon.data()),
              static_cast<std::streamsize>(icon.size()));
    // If the file could not be opened the write fails as well, so this one check covers both
    // cases.
    if (!out) {
      throw std::runtime_error(std::string("can't write ") + argv[2]);
    }
  } catch (const std::exception& error) {
    std::cerr << "icon_tool: " << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
