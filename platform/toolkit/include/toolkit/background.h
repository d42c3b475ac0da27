// Work that would keep the UI thread from painting and answering input (reading a large file,
// laying out a long document) done on a thread of Qt's global pool instead.
//
// runInBackground(work) calls `work` once on a pool thread and completes, back on the thread that
// awaits it, with what `work` returned or with the exception it threw. `work` owns everything it
// uses (capture by value): nothing it reads may be changed meanwhile, and it must not touch
// widgets. Work still running when the application object goes is waited for first, so nothing
// outlives the application that it draws or lays out text with.
#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace morv::toolkit {

namespace detail {
// Makes the application object wait for the pool's work when it goes. Idempotent.
void holdApplicationForBackgroundWork();
}  // namespace detail

template <typename Work, typename Result = std::invoke_result_t<Work&>>
QCoro::Task<Result> runInBackground(Work work) {
  static_assert(!std::is_void_v<Result>, "background work returns what it made");
  detail::holdApplicationForBackgroundWork();
  auto promise = std::make_shared<QPromise<Result>>();
  QFuture<Result> future = promise->future();
  QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
    promise->start();
    try {
      promise->addResult(work());
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  co_return co_await future;
}

}  // namespace morv::toolkit
