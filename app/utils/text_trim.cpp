#include "utils/text_trim.h"

namespace morv {

namespace {
bool isBlank(char16_t c) {
  return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}
}  // namespace

QString trimBlank(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text.at(begin).unicode())) {
    ++begin;
  }
  while (end > begin && isBlank(text.at(end - 1).unicode())) {
    --end;
  }
  return text.mid(begin, end - begin);
}

}  // namespace morv
