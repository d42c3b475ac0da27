#include "document_backend.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using morv::cloud::generateDocumentId;

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

TEST(GenerateDocumentId, TwentyCharactersFromTheLettersAndDigits) {
  for (int i = 0; i < 1000; ++i) {
    const std::string id = generateDocumentId();
    ASSERT_EQ(id.size(), 20u) << id;
    EXPECT_EQ(id.find_first_not_of(kAlphabet), std::string::npos) << id;
  }
}

TEST(GenerateDocumentId, ManyDrawsAreDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 20000; ++i) {
    EXPECT_TRUE(seen.insert(generateDocumentId()).second);
  }
}

// 400,000 characters: each of the 62 is expected about 6,450 times. A draw that favoured the
// first letters (taking bytes from 248 on modulo 62) would show eight of them about 7,800 times;
// one that missed characters would show 0. The bounds lie about 5 standard deviations out.
TEST(GenerateDocumentId, EveryCharacterIsDrawnEvenly) {
  std::map<char, int> counts;
  for (int i = 0; i < 20000; ++i) {
    for (char c : generateDocumentId()) {
      ++counts[c];
    }
  }
  ASSERT_EQ(counts.size(), kAlphabet.size());
  for (const auto& [character, count] : counts) {
    EXPECT_GT(count, 6050) << character;
    EXPECT_LT(count, 6850) << character;
  }
}

}  // namespace
