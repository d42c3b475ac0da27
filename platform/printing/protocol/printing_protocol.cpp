#include "printing_protocol.h"

#include "channels.h"

#include <string>

namespace morv::printing {
namespace {

double number(const Json& json, const char* key) {
  auto found = json.find(key);
  if (found == json.end() || !found->is_number()) {
    throw channels::ChannelError("invalid-argument",
                                 std::string("a page format needs the number \"") + key + "\"");
  }
  return found->get<double>();
}

}  // namespace

PageFormat PageFormat::a4() {
  constexpr double kPointsPerMm = 72.0 / 25.4;
  constexpr double kMargin = 20.0 * kPointsPerMm;
  return PageFormat{210.0 * kPointsPerMm, 297.0 * kPointsPerMm, kMargin, kMargin, kMargin, kMargin};
}

Json encodeFormat(const PageFormat& format) {
  return Json{{"width", format.width},
              {"height", format.height},
              {"marginLeft", format.marginLeft},
              {"marginTop", format.marginTop},
              {"marginRight", format.marginRight},
              {"marginBottom", format.marginBottom}};
}

PageFormat decodeFormat(const Json& json) {
  if (!json.is_object()) {
    throw channels::ChannelError("invalid-argument", "a page format must be an object");
  }
  const PageFormat format{number(json, "width"),       number(json, "height"),
                          number(json, "marginLeft"),  number(json, "marginTop"),
                          number(json, "marginRight"), number(json, "marginBottom")};
  if (!(format.width > 0.0) || !(format.height > 0.0) || format.marginLeft < 0.0 ||
      format.marginTop < 0.0 || format.marginRight < 0.0 || format.marginBottom < 0.0) {
    throw channels::ChannelError("invalid-argument",
                                 "a page format needs a positive size and margins of 0 or more");
  }
  return format;
}

}  // namespace morv::printing
