// The record list encoding: the one text in which the check-in records are kept, a JSON array of
// record JSON objects
// ({"createdAt":"2025-11-17T09:05:03.120","scores":{"attitude":4.0,...},"tags":["..."]}).
//
// It is written byte for byte the same every time, by json/writer.h: compact, members in map
// order, numbers in their shortest round-trip form with ".0" on whole numbers, texts escaped only
// where JSON needs it (an unpaired surrogate as \udxxx), Japanese as itself. It is read by
// json/reader.h from any JSON text.
#pragma once

#include "models/checkin_record.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace morv::record_list {

// Reads the list into new records in array order. Throws RecordFormatError when the text isn't
// JSON, RecordTypeError when it isn't an array or an element isn't an object, and, naming the
// element, what reading that element as a record throws (see CheckinRecord::fromJson); never
// returns part of a list.
std::vector<CheckinRecord> decode(QStringView text);

// The encoding of `records`, in list order; "[]" for none. Throws RecordFormatError only for a
// score that isn't finite, which the application never makes.
QString encode(const std::vector<CheckinRecord>& records);

// The encoding of `newest` followed by the records of `list`: the text that encode gives for that
// list. A list already written exactly as encode writes it is checked, without building its
// records, and kept as it is rather than decoded and written again. Throws as decode.
QString prepend(const CheckinRecord& newest, const QString& list);

// Reads a text that holds one record JSON object, as decode reads each element. Throws as
// CheckinRecord::fromJson.
CheckinRecord decodeRecord(QStringView text);

}  // namespace morv::record_list
