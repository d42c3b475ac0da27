// The self-check form: a slider card per item, the tag chips, the save button (local record, then
// the store's cloud collection), the buttons to the reading screens and a reset.
//
// The form's state lives as long as the screen is on the navigator's stack; each opening starts
// with every score at 3 and no tag. A save that is running when the screen is closed still runs
// to its end, and then touches nothing of the screen.
#pragma once

#include "models/checkin_record.h"
#include "services/store_session.h"
#include "toolkit/page.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace morv {

class CheckinPage : public toolkit::Page {
  Q_OBJECT

 public:
  explicit CheckinPage(StoreSession& sharedSession, QWidget* parent = nullptr);
  ~CheckinPage() override;

 private:
  StoreSession& session_;
  class CheckinPageState;
  std::unique_ptr<CheckinPageState> state_;
};

}  // namespace morv
