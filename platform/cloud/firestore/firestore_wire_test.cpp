#include "firestore_wire.h"

#include <grpcpp/support/status.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

namespace {

using morv::cloud::Array;
using morv::cloud::CloudError;
using morv::cloud::Fields;
using morv::cloud::Null;
using morv::cloud::ServerTimestamp;
using morv::cloud::Timestamp;
using morv::cloud::Value;
namespace wire = morv::cloud::firestore;
namespace v1 = google::firestore::v1;

const wire::DatabaseNames kNames("demo-project");

std::string errorCode(const std::function<void()>& call) {
  try {
    call();
  } catch (const CloudError& error) {
    return error.code();
  }
  return "no error";
}

TEST(FirestoreWire, CreateWriteNamesTheDocumentAndRefusesToOverwrite) {
  const Fields fields{{"name", "Shop 1"},
                      {"createdAt", ServerTimestamp{}},
                      {"code", "MRV-AB2C"},
                      {"created at", ServerTimestamp{}}};
  const v1::Write write = wire::createWrite(kNames, "stores/abc", fields);

  EXPECT_EQ(write.update().name(),
            "projects/demo-project/databases/(default)/documents/stores/abc");
  ASSERT_EQ(write.update().fields_size(), 2);
  EXPECT_EQ(write.update().fields(0).key(), "name");
  EXPECT_EQ(write.update().fields(0).value().string_value(), "Shop 1");
  EXPECT_EQ(write.update().fields(1).key(), "code");

  ASSERT_EQ(write.update_transforms_size(), 2);
  EXPECT_EQ(write.update_transforms(0).field_path(), "createdAt");
  EXPECT_EQ(write.update_transforms(1).field_path(), "`created at`");
  for (const auto& transform : write.update_transforms()) {
    EXPECT_EQ(transform.set_to_server_value(), v1::FieldTransform::REQUEST_TIME);
  }

  // "exists = false" has to be present on the wire, not merely default.
  EXPECT_EQ(write.current_document().condition_type_case(), v1::Precondition::kExists);
  EXPECT_FALSE(write.current_document().exists());
  v1::Precondition reparsed;
  ASSERT_TRUE(reparsed.ParseFromString(write.current_document().SerializeAsString()));
  EXPECT_EQ(reparsed.condition_type_case(), v1::Precondition::kExists);
}

TEST(FirestoreWire, NestedServerTimestampIsRefused) {
  const Fields cases[] = {
      {{"scores", Fields{{"at", ServerTimestamp{}}}}},
      {{"tags", Array{"a", ServerTimestamp{}}}},
  };
  for (const Fields& fields : cases) {
    EXPECT_EQ(errorCode([&] { wire::createWrite(kNames, "stores/abc", fields); }),
              "invalid-argument")
        << fields.front().first;
  }
}

TEST(FirestoreWire, ValuesKeepTheirKindBothWays) {
  struct Case {
    Value value;
    v1::Value::ValueTypeCase kind;
    Value decoded;
  };
  const Case cases[] = {
      {Null{}, v1::Value::kNullValue, Null{}},
      {false, v1::Value::kBooleanValue, false},
      {int64_t{-7}, v1::Value::kIntegerValue, int64_t{-7}},
      {3.0, v1::Value::kDoubleValue, 3.0},
      {"応援", v1::Value::kStringValue, "応援"},
      {Timestamp{1700000000, 123456789}, v1::Value::kTimestampValue,
       Timestamp{1700000000, 123456000}},
      {Array{"b", "a", int64_t{1}}, v1::Value::kArrayValue, Array{"b", "a", int64_t{1}}},
      {Array{}, v1::Value::kArrayValue, Array{}},
      {Fields{{"z", 1.5}, {"a", Null{}}}, v1::Value::kMapValue, Fields{{"z", 1.5}, {"a", Null{}}}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    v1::Value encoded;
    wire::encodeValue(cases[i].value, encoded);
    EXPECT_EQ(encoded.value_type_case(), cases[i].kind) << "case " << i;
    v1::Value reparsed;
    ASSERT_TRUE(reparsed.ParseFromString(encoded.SerializeAsString()));
    EXPECT_EQ(wire::decodeValue(reparsed), cases[i].decoded) << "case " << i;
  }
}

TEST(FirestoreWire, UnreadableValueKindIsAnError) {
  // A geo point (field 8) is a kind that we don't declare, so it arrives as an unknown field.
  v1::Value geoPoint;
  ASSERT_TRUE(geoPoint.ParseFromString(std::string("\x42\x00", 2)));
  EXPECT_EQ(errorCode([&] { wire::decodeValue(geoPoint); }), "unimplemented");
}

TEST(FirestoreWire, CollectionNameSplitsParentAndId) {
  const auto top = wire::collectionName(kNames, "stores");
  EXPECT_EQ(top.parent, "projects/demo-project/databases/(default)/documents");
  EXPECT_EQ(top.collectionId, "stores");

  const auto sub = wire::collectionName(kNames, "stores/abc/users");
  EXPECT_EQ(sub.parent, "projects/demo-project/databases/(default)/documents/stores/abc");
  EXPECT_EQ(sub.collectionId, "users");

  for (const char* bad : {"", "stores/abc", "/stores", "stores//users", "stores/abc/users/"}) {
    EXPECT_EQ(errorCode([&] { wire::collectionName(kNames, bad); }), "invalid-argument") << bad;
  }
}

TEST(FirestoreWire, DecodeDocumentTakesPathAndIdFromTheName) {
  v1::Document doc;
  doc.set_name("projects/demo-project/databases/(default)/documents/stores/abc/users/u1");
  auto* field = doc.add_fields();
  field->set_key("role");
  field->mutable_value()->set_string_value("crew");

  const auto decoded = wire::decodeDocument(kNames, doc);
  EXPECT_EQ(decoded.path, "stores/abc/users/u1");
  EXPECT_EQ(decoded.id, "u1");
  EXPECT_EQ(decoded.fields, (Fields{{"role", "crew"}}));

  doc.set_name("projects/other/databases/(default)/documents/stores/abc");
  EXPECT_EQ(errorCode([&] { wire::decodeDocument(kNames, doc); }), "internal");
}

TEST(FirestoreWire, RequestParamIsPercentEncoded) {
  EXPECT_EQ(wire::encodeRequestParam(kNames.database),
            "projects%2Fdemo-project%2Fdatabases%2F(default)");
  EXPECT_EQ(wire::encodeRequestParam("a&b c=é"), "a%26b%20c%3D%C3%A9");
}

TEST(FirestoreWire, ErrorNamesTheStatusAndKeepsTheServersText) {
  struct Case {
    grpc::StatusCode status;
    std::string message;
    std::string code;
    std::string text;
  };
  const Case cases[] = {
      {grpc::StatusCode::UNAVAILABLE, "failed to connect to all addresses", "unavailable",
       "UNAVAILABLE: failed to connect to all addresses"},
      {grpc::StatusCode::ALREADY_EXISTS, "Document already exists: x", "already-exists",
       "ALREADY_EXISTS: Document already exists: x"},
      {grpc::StatusCode::INVALID_ARGUMENT, "bad", "invalid-argument", "INVALID_ARGUMENT: bad"},
      {grpc::StatusCode::PERMISSION_DENIED, "Missing or insufficient permissions.",
       "permission-denied", "PERMISSION_DENIED: Missing or insufficient permissions."},
      {grpc::StatusCode::UNAUTHENTICATED, "no token", "unauthenticated",
       "UNAUTHENTICATED: no token"},
      {grpc::StatusCode::UNKNOWN, "boom", "unknown", "UNKNOWN: boom"},
      {grpc::StatusCode::CANCELLED, "", "cancelled", "CANCELLED"},
  };
  for (const Case& c : cases) {
    const CloudError error = wire::errorFromStatus(grpc::Status(c.status, c.message));
    EXPECT_EQ(error.code(), c.code) << c.text;
    EXPECT_STREQ(error.what(), c.text.c_str());
  }
}

}  // namespace
