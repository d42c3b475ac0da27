// A gate that a test coroutine waits at, so that the test decides when an awaited step goes on:
// `co_await qCoro(&gate, &Gate::opened)` resumes once `open()` is called. UI thread only.
#pragma once

#include <QObject>

namespace morv::testing {

class Gate : public QObject {
  Q_OBJECT

 public:
  void open() { Q_EMIT opened(); }

 Q_SIGNALS:
  void opened();
};

}  // namespace morv::testing
