#include "pages/printing_client.h"

#include "app_side_bindings.h"
#include "channels.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace morv {
namespace {

using channels::ChannelError;
using channels::Json;

// The layout call-backs of the requests that the plug-in has not answered yet, by job number.
std::map<std::int64_t, LayoutCallback>& pendingLayouts() {
  static std::map<std::int64_t, LayoutCallback> pending;
  return pending;
}

// Keeps a request's call-back reachable for exactly as long as its layoutPdf runs.
class PendingLayout {
 public:
  PendingLayout(std::int64_t job, LayoutCallback onLayout) : job_(job) {
    pendingLayouts().emplace(job, std::move(onLayout));
  }
  ~PendingLayout() { pendingLayouts().erase(job_); }
  PendingLayout(const PendingLayout&) = delete;
  PendingLayout& operator=(const PendingLayout&) = delete;

 private:
  std::int64_t job_;
};

channels::MethodChannel printingChannel() {
  return channels::MethodChannel(engine::AppBindings::instance().messenger(), printing::kChannel);
}

QCoro::Task<Json> serveLayout(std::string method, Json args) {
  if (method != printing::kOnLayout) {
    throw ChannelError("unimplemented",
                       "the application has no printing method \"" + method + "\"");
  }
  auto job = args.find("job");
  auto found = job != args.end() && job->is_number_integer()
                   ? pendingLayouts().find(job->get<std::int64_t>())
                   : pendingLayouts().end();
  if (found == pendingLayouts().end()) {
    throw ChannelError("unknown-job", "no print request is waiting for job " +
                                          (job == args.end() ? std::string("?") : job->dump()));
  }
  const printing::PageFormat format = printing::decodeFormat(args.value("format", Json()));
  // A copy: the request may end while this layout is still being made.
  LayoutCallback onLayout = found->second;
  const QByteArray bytes = co_await onLayout(format);
  co_return Json{{"bytes", bytes.toBase64().toStdString()}};
}

}  // namespace

QCoro::Task<bool> Printing::layoutPdf(LayoutCallback onLayout, PrintOptions options) {
  static std::int64_t nextJob = 1;
  const channels::MethodChannel channel = printingChannel();
  // Installed with every request: the module may have been bound to another engine since.
  channel.setMethodHandler(&serveLayout);
  const std::int64_t job = nextJob++;
  const PendingLayout pending(job, std::move(onLayout));
  // Built before the wait: GCC mishandles string literals inside a co_await expression.
  const Json args = {{"job", job},
                     {"name", options.name.toStdString()},
                     {"format", printing::encodeFormat(options.format)},
                     {"dynamicLayout", options.dynamicLayout},
                     {"usePrinterSettings", options.usePrinterSettings},
                     {"outputType", options.outputType.toStdString()},
                     {"forceCustomPaper", options.forceCustomPaper}};
  const Json result = co_await channel.invoke(printing::kLayoutPdf, args);
  if (!result.is_boolean()) {
    throw ChannelError("malformed-reply", "the printing plug-in must answer true or false");
  }
  co_return result.get<bool>();
}

}  // namespace morv
