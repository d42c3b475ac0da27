// The history: every record stored on this machine, newest first, one card per record with its
// date and time, its tags and its average; pull-to-refresh reads the records again, and the app
// bar's delete-all action clears the local records after a confirmation (the cloud copies stay).
// A list that can't be read is said so, with the failure's text, above what is shown.
//
// Built without arguments by the route table and owned by the navigator. The state and its list
// live as long as the screen; a read that completes after the screen was closed touches nothing.
#pragma once

#include "toolkit/page.h"

#include <memory>

namespace morv {

class HistoryPage : public toolkit::Page {
  Q_OBJECT

 public:
  explicit HistoryPage(QWidget* parent = nullptr);
  ~HistoryPage() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class HistoryPageState;
  std::unique_ptr<HistoryPageState> state_;
  bool loadStarted_ = false;
};

}  // namespace morv
