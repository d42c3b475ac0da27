// The report screen: the weekly and the monthly PDF report, each handed to the printing plug-in for
// preview and printing, and the number of records stored on this machine.
//
// The records are read once, when the screen is first shown; the count keeps that number for as
// long as the screen stays open; records that can't be read are said so, with the failure's text,
// in place of the count. Each button press builds its own report and its own print request,
// which runs to its end even when the screen is closed meanwhile. Changes no stored data.
#pragma once

#include "toolkit/page.h"

#include <memory>

namespace morv {

class ReportPage : public toolkit::Page {
  Q_OBJECT

 public:
  explicit ReportPage(QWidget* parent = nullptr);
  ~ReportPage() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class ReportPageState;
  std::unique_ptr<ReportPageState> state_;
};

}  // namespace morv
