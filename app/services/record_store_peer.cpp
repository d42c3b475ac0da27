// Another instance of the application on the same profile, for the tests that two processes
// share the preferences file:
//
//   morv_record_store_peer add <count> <tag>   adds <count> records tagged <tag>-0, <tag>-1, ...,
//                                              printing each tag once its add has returned
//   morv_record_store_peer session <code> <id> <name> <role>   saves a store session
//
// The profile is the one that XDG_DATA_HOME names. Exits 1 with the error on stderr when a call
// fails, 2 on wrong arguments.

#include "models/checkin_record.h"
#include "services/record_store.h"
#include "services/store_session.h"

#include "private_profile.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>
#include <exception>
#include <string>

namespace {

morv::CheckinRecord tagged(const QString& tag) {
  return morv::CheckinRecord(morv::DateTime::now(),
                             morv::ScoreMap{{QStringLiteral("attitude"), 3.0}}, {tag});
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  morv::testing::nameTheApplication();
  const QStringList args = QCoreApplication::arguments();
  try {
    if (args.size() == 4 && args[1] == QStringLiteral("add")) {
      const int count = args[2].toInt();
      for (int i = 0; i < count; ++i) {
        const QString tag = args[3] + QStringLiteral("-%1").arg(i);
        QCoro::waitFor(morv::RecordStore::add(tagged(tag)));
        std::printf("%s\n", tag.toStdString().c_str());
        std::fflush(stdout);
      }
      return 0;
    }
    if (args.size() == 6 && args[1] == QStringLiteral("session")) {
      morv::StoreSession session;
      QCoro::waitFor(session.save(args[2], args[3], args[4], args[5]));
      return 0;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: %s add <count> <tag> | session <code> <id> <name> <role>\n",
               argv[0]);
  return 2;
}
