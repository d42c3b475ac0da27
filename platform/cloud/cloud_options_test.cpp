#include "cloud_app.h"
#include "document_backend.h"

#include <gtest/gtest.h>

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
  write(path, R"({"apiKey":"k","appId":"1:2:web:3","messagingSenderId":"2","projectId":"p",
                  "authDomain":"p.example","storageBucket":"p.bucket","measurementId":"G-9"})");
  EXPECT_EQ(loadCloudOptions(path),
            (AppOptions{"k", "1:2:web:3", "2", "p", "p.example", "p.bucket", "G-9"}));

  write(path, R"({"projectId":"only"})");
  AppOptions expected;
  expected.projectId = "only";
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

}  // namespace
