// What the printing plug-in and the application say to each other on the channel "morv/printing"
// (JSON method calls, see channels.h).
//
//   app -> plug-in  "layoutPdf" {job, name, format, dynamicLayout, usePrinterSettings, outputType,
//                                forceCustomPaper}
//                   result: true when the document was printed, false when the user cancelled.
//   plug-in -> app  "onLayout"  {job, format}
//                   result: {bytes: the PDF file in base64}
//
// `job` is a number the application picks for each request; the plug-in hands it back with every
// "onLayout" of that request. `format` is a page format in PDF points: {width, height, marginLeft,
// marginTop, marginRight, marginBottom}.
#pragma once

#include <nlohmann/json.hpp>

namespace morv::printing {

using Json = nlohmann::ordered_json;

inline constexpr char kChannel[] = "morv/printing";
inline constexpr char kLayoutPdf[] = "layoutPdf";
inline constexpr char kOnLayout[] = "onLayout";

// A page size and its margins, in PDF points.
struct PageFormat {
  double width = 0.0;
  double height = 0.0;
  double marginLeft = 0.0;
  double marginTop = 0.0;
  double marginRight = 0.0;
  double marginBottom = 0.0;

  // A4 portrait with 20 mm margins.
  static PageFormat a4();

  friend bool operator==(const PageFormat&, const PageFormat&) = default;
};

Json encodeFormat(const PageFormat& format);
// Throws channels::ChannelError("invalid-argument") when `json` is not a format with a positive
// width and height and margins that are not negative.
PageFormat decodeFormat(const Json& json);

}  // namespace morv::printing
