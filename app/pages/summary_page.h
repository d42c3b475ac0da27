// The summary: the average score of each of the ten items over every record stored on this
// machine, and the mean of those averages. Reads the records when first shown; writes nothing. A
// list that can't be read is said so, with the failure's text, not shown as no records.
//
// Built without arguments by the route table and owned by the navigator. A read that completes
// after the screen was closed, or after a newer read was started, touches nothing.
#pragma once

#include "models/checkin_record.h"
#include "toolkit/page.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace morv {

class SummaryPage : public toolkit::Page {
  Q_OBJECT

 public:
  explicit SummaryPage(QWidget* parent = nullptr);

  // The average of each key of scoreLabels(), in that table's order: the key's scores added up
  // over `records` and divided by the number of all records, so a record without the item pulls
  // its average towards 0. Keys outside the table are ignored. Every average is 0 for no records.
  static ScoreMap itemAverages(const std::vector<CheckinRecord>& records);

  // The item averages added in their order and divided by their count; 0 for none.
  static double overallAverage(const ScoreMap& averages);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Shows the spinner and starts a new read; only the latest read decides the body.
  void build();
  QCoro::Task<void> read(int generation);
  void showRecords(const std::vector<CheckinRecord>& records);
  // In place of the records: why they can't be read, and the back button.
  void showFailure(const QString& text);

  QWidget* rows(const ScoreMap& averages);
  QWidget* _avgBar(double value);
  QWidget* _backButton();
  QWidget* backButtonBox();

  int generation_ = 0;
  bool shownOnce_ = false;
};

}  // namespace morv
