#include "cloud_app.h"
#include "document_backend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using morv::cloud::AppOptions;
using morv::cloud::CloudError;
using morv::cloud::loadCloudOptions;

void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(CloudOptions, MissingFileMeansNoProject) {
  QTemporaryDir dir;
  EXPECT_EQ(loadCloudOptions(dir.filePath(QStringLiteral("cloud_options.json"))), AppOptions{});
}

TEST(CloudOptions, TheSevenOptionsAreReadAndMissingOnesAreEmpty) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cloud_options.json"));
  write(path, R"({"apiKey":"k","appId":"1:2:web:3","messagingSenderId":"2","projectId":"proj-p",
                  "authDomain":"p.example","storageBucket":"p.bucket","measurementId":"G-9"})");
  EXPECT_EQ(loadCloudOptions(path),
            (AppOptions{"k", "1:2:web:3", "2", "proj-p", "p.example", "p.bucket", "G-9"}));

  write(path, R"({"projectId":"only-project"})");
  AppOptions expected;
  expected.projectId = "only-project";
  EXPECT_EQ(loadCloudOptions(path), expected);
}

TEST(CloudOptions, TheDefaultFileLiesInTheApplicationDataFolder) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  EXPECT_EQ(morv::cloud::cloudOptionsPath(), folder + QStringLiteral("/cloud_options.json"));
}

TEST(CloudOptions, AFileThatCantBeTrustedIsAnErrorNamingIt) {
  const char* cases[] = {
      "",
      "{\"apiKey\":",
      "[]",
      "\"apiKey\"",
      R"({"apiKey":1})",
      R"({"projectId":null})",
      R"({"projectID":"typo"})",
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cloud_options.json"));
  for (const char* text : cases) {
    write(path, text);
    try {
      loadCloudOptions(path);
      ADD_FAILURE() << "accepted " << text;
    } catch (const CloudError& error) {
      EXPECT_NE(std::string(error.what()).find(path.toStdString()), std::string::npos)
          << error.what();
    }
  }
}

// The id goes into request headers and resource names; what no project can have stops the start
// with the file and the key named, before any call is made.
TEST(CloudOptions, AProjectIdNoProjectCanHaveIsAnErrorNamingTheFileAndTheKey) {
  struct Case {
    const char* id;
    bool valid;
  } cases[] = {
      {"morvane-prod", true},
      {"abcdef", true},
      {"a23456789012345678901234567890", true},  // 30
      {"store-2-tokyo", true},
      {"abcde", false},                            // 5
      {"a234567890123456789012345678901", false},  // 31
      {"Morvane-prod", false},
      {"1morvane", false},
      {"-morvane", false},
      {"morvane-", false},
      {"morvane prod", false},
      {" morvane", false},
      {"morvane\r\n", false},
      {"morvane\nx-evil: 1", false},
      {"morva\tne", false},
      {"morvan\u00e9", false},
      {"\u30e2\u30eb\u30f4\u30a1\u30fc\u30cc", false},
      {"morvane/prod", false},
      {"morvane/../x", false},
      {"..morvane", false},
      {"morvane.prod", false},
      {"morvane_prod", false},
      {"example.com:morvane", false},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cloud_options.json"));
  for (const Case& c : cases) {
    const nlohmann::json file = {{"apiKey", "k"}, {"projectId", c.id}};
    write(path, QByteArray::fromStdString(file.dump()));
    try {
      const AppOptions options = loadCloudOptions(path);
      EXPECT_TRUE(c.valid) << "accepted " << c.id;
      EXPECT_EQ(options.projectId, c.id);
    } catch (const CloudError& error) {
      EXPECT_FALSE(c.valid) << "refused " << c.id << ": " << error.what();
      const std::string text = error.what();
      EXPECT_EQ(error.code(), "invalid-argument");
      EXPECT_NE(text.find(path.toStdString()), std::string::npos) << text;
      EXPECT_NE(text.find("\"projectId\""), std::string::npos) << text;
    }
  }
}

}  // namespace
