#include "firestore_wire.h"

#include <grpcpp/support/status.h>

#include <array>
#include <cstdio>
#include <variant>

namespace morv::cloud::firestore {

namespace v1 = google::firestore::v1;

namespace {

template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

[[noreturn]] void throwInvalid(const std::string& message) {
  throw CloudError("invalid-argument", "INVALID_ARGUMENT: " + message);
}

bool isSimpleFieldName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
    return false;
  }
  for (char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) {
      return false;
    }
  }
  return true;
}

// A field transform names its field by path, where any name but a plain identifier needs quoting.
std::string fieldPath(const std::string& name) {
  if (isSimpleFieldName(name)) {
    return name;
  }
  std::string quoted = "`";
  for (char c : name) {
    if (c == '`' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "`";
}

void encodeFields(const Fields& fields, google::protobuf::RepeatedPtrField<v1::FieldEntry>& out) {
  out.Reserve(static_cast<int>(fields.size()));
  for (const auto& [name, value] : fields) {
    auto* entry = out.Add();
    entry->set_key(name);
    encodeValue(value, *entry->mutable_value());
  }
}

Fields decodeFields(const google::protobuf::RepeatedPtrField<v1::FieldEntry>& entries) {
  Fields fields;
  fields.reserve(static_cast<size_t>(entries.size()));
  for (const auto& entry : entries) {
    fields.emplace_back(entry.key(), decodeValue(entry.value()));
  }
  return fields;
}

const char* statusName(grpc::StatusCode code) {
  switch (code) {
    case grpc::StatusCode::OK:
      return "OK";
    case grpc::StatusCode::CANCELLED:
      return "CANCELLED";
    case grpc::StatusCode::UNKNOWN:
      return "UNKNOWN";
    case grpc::StatusCode::INVALID_ARGUMENT:
      return "INVALID_ARGUMENT";
    case grpc::StatusCode::DEADLINE_EXCEEDED:
      return "DEADLINE_EXCEEDED";
    case grpc::StatusCode::NOT_FOUND:
      return "NOT_FOUND";
    case grpc::StatusCode::ALREADY_EXISTS:
      return "ALREADY_EXISTS";
    case grpc::StatusCode::PERMISSION_DENIED:
      return "PERMISSION_DENIED";
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
      return "RESOURCE_EXHAUSTED";
    case grpc::StatusCode::FAILED_PRECONDITION:
      return "FAILED_PRECONDITION";
    case grpc::StatusCode::ABORTED:
      return "ABORTED";
    case grpc::StatusCode::OUT_OF_RANGE:
      return "OUT_OF_RANGE";
    case grpc::StatusCode::UNIMPLEMENTED:
      return "UNIMPLEMENTED";
    case grpc::StatusCode::INTERNAL:
      return "INTERNAL";
    case grpc::StatusCode::UNAVAILABLE:
      return "UNAVAILABLE";
    case grpc::StatusCode::DATA_LOSS:
      return "DATA_LOSS";
    case grpc::StatusCode::UNAUTHENTICATED:
      return "UNAUTHENTICATED";
    default:
      return "UNKNOWN";
  }
}

}  // namespace

DatabaseNames::DatabaseNames(const std::string& projectId)
    : database("projects/" + projectId + "/databases/(default)"),
      documents(database + "/documents") {}

CollectionName collectionName(const DatabaseNames& names, const std::string& collectionPath) {
  size_t segments = 1;
  bool emptySegment =
      collectionPath.empty() || collectionPath.front() == '/' || collectionPath.back() == '/';
  for (size_t i = 0; i < collectionPath.size(); ++i) {
    if (collectionPath[i] == '/') {
      ++segments;
      emptySegment =
          emptySegment || (i + 1 < collectionPath.size() && collectionPath[i + 1] == '/');
    }
  }
  if (emptySegment || segments % 2 == 0) {
    throwInvalid("not a collection path: \"" + collectionPath + "\"");
  }
  const size_t slash = collectionPath.rfind('/');
  if (slash == std::string::npos) {
    return {names.documents, collectionPath};
  }
  return {names.documents + "/" + collectionPath.substr(0, slash),
          collectionPath.substr(slash + 1)};
}

v1::Write createWrite(const DatabaseNames& names, const std::string& documentPath,
                      const Fields& fields) {
  v1::Write write;
  auto* doc = write.mutable_update();
  doc->set_name(names.documents + "/" + documentPath);
  for (const auto& [name, value] : fields) {
    if (value.is<ServerTimestamp>()) {
      auto* transform = write.add_update_transforms();
      transform->set_field_path(fieldPath(name));
      transform->set_set_to_server_value(v1::FieldTransform::REQUEST_TIME);
      continue;
    }
    auto* entry = doc->add_fields();
    entry->set_key(name);
    encodeValue(value, *entry->mutable_value());
  }
  // Set inside its oneof so that it travels even though it is false: without it the write would
  // overwrite an existing document.
  write.mutable_current_document()->set_exists(false);
  return write;
}

void encodeValue(const Value& value, v1::Value& out) {
  std::visit(
      Overloaded{
          [&](const Null&) { out.set_null_value(google::protobuf::NULL_VALUE); },
          [&](bool v) { out.set_boolean_value(v); },
          [&](int64_t v) { out.set_integer_value(v); },
          [&](double v) { out.set_double_value(v); },
          [&](const std::string& v) { out.set_string_value(v); },
          [&](const Timestamp& v) {
            auto* ts = out.mutable_timestamp_value();
            ts->set_seconds(v.seconds);
            ts->set_nanos(v.nanos - v.nanos % 1000);
          },
          [&](const ServerTimestamp&) {
            throwInvalid("a server timestamp can only be a top-level field");
          },
          [&](const Array& v) {
            auto* values = out.mutable_array_value()->mutable_values();
            values->Reserve(static_cast<int>(v.size()));
            for (const Value& element : v) {
              encodeValue(element, *values->Add());
            }
          },
          [&](const Fields& v) { encodeFields(v, *out.mutable_map_value()->mutable_fields()); },
      },
      value.variant());
}

Value decodeValue(const v1::Value& value) {
  switch (value.value_type_case()) {
    case v1::Value::kNullValue:
      return Null{};
    case v1::Value::kBooleanValue:
      return value.boolean_value();
    case v1::Value::kIntegerValue:
      return static_cast<int64_t>(value.integer_value());
    case v1::Value::kDoubleValue:
      return value.double_value();
    case v1::Value::kStringValue:
      return value.string_value();
    case v1::Value::kTimestampValue:
      return Timestamp{value.timestamp_value().seconds(), value.timestamp_value().nanos()};
    case v1::Value::kArrayValue: {
      Array array;
      array.reserve(static_cast<size_t>(value.array_value().values_size()));
      for (const auto& element : value.array_value().values()) {
        array.push_back(decodeValue(element));
      }
      return array;
    }
    case v1::Value::kMapValue:
      return decodeFields(value.map_value().fields());
    case v1::Value::VALUE_TYPE_NOT_SET:
      break;
  }
  throw CloudError(
      "unimplemented",
      "UNIMPLEMENTED: the database holds a kind of value that this client doesn't read");
}

Document decodeDocument(const DatabaseNames& names, const v1::Document& doc) {
  const std::string& name = doc.name();
  const std::string prefix = names.documents + "/";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
    throw CloudError("internal", "INTERNAL: a document from outside the database: " + name);
  }
  Document result;
  result.path = name.substr(prefix.size());
  result.id = result.path.substr(result.path.rfind('/') + 1);
  result.fields = decodeFields(doc.fields());
  return result;
}

std::string encodeRequestParam(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '(' || c == ')';
    if (plain) {
      out += c;
    } else {
      std::array<char, 4> hex{};
      std::snprintf(hex.data(), hex.size(), "%%%02X", byte);
      out += hex.data();
    }
  }
  return out;
}

CloudError errorFromStatus(const grpc::Status& status) {
  const std::string name = statusName(status.error_code());
  std::string code;
  for (char c : name) {
    code += c == '_' ? '-' : static_cast<char>(c - 'A' + 'a');
  }
  const std::string& message = status.error_message();
  return CloudError(code, message.empty() ? name : name + ": " + message);
}

}  // namespace morv::cloud::firestore
