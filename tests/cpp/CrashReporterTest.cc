#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "Logging/ZqCrashEvent.h"
#include "Logging/ZqCrashHandler.h"
#include "Logging/ZqCrashReporter.h"
#include "Logging/ZqCrashReporterClient.h"
#include "TempFolder.h"
#include "Utilities/ZqLog.h"
#include "runloop/MainQueue.h"

namespace fs = std::filesystem;

namespace {

const char* kCompleteEvent =
    "velquarin-crash-event 1\n"
    "signal 11\ncode 1\naddress 0x0000000000000010\npid 42\ntid 43\nthread node\n"
    "time 1700000000\nrelease 3.0 (3000)\n"
    "frame 0x00000000000000a1\nframe 0x00000000000000b2\nframe nonsense\nend\n";

std::size_t countFiles(const std::string& directory, const std::string& extension) {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (entry.path().extension() == extension) ++count;
  }
  return count;
}

class Recorder : public velquarin::platform::AbstractLogger {
 public:
  void logMessage(const velquarin::platform::LogMessage& message) override {
    std::lock_guard lock(mutex);
    texts.emplace_back(message.text);
  }
  std::mutex mutex;
  std::vector<std::string> texts;
};

}  // namespace

TEST(ZqCrashReporterClient, AcceptsWellFormedDsnsOnly) {
  std::string error;
  for (const char* dsn :
       {"https://key@o1.ingest.example.com/42", "http://key:secret@localhost:9000/api/7",
        "https://key@[::1]/3/", ZqCrashReporterDSN().data()}) {
    EXPECT_TRUE(ZqCrashReporterClient::create(dsn, error)) << dsn;
  }
  EXPECT_FALSE(ZqCrashReporterClient::create("", error));
  EXPECT_EQ(error, "The DSN is empty");
  for (const char* dsn :
       {"key@example.com/1", "ftp://key@example.com/1", "https://example.com/1",
        "https://key@example.com", "https://key@example.com/1 2", "https://ke y@example.com/1",
        "https://key@exa_mple.com/1", "https://key@example.com:123456/1"}) {
    error.clear();
    EXPECT_FALSE(ZqCrashReporterClient::create(dsn, error)) << dsn;
    EXPECT_EQ(error, "The DSN is not a valid crash-reporting URL");
  }
}

TEST(ZqCrashEvent, ReadsCompleteEventsAndRejectsCutOrForeignOnes) {
  auto event = ZqCrashEvent::parse(kCompleteEvent);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->signal, 11);
  EXPECT_EQ(event->address, 0x10u);
  EXPECT_EQ(event->threadName, "node");
  EXPECT_EQ(event->frames, (std::vector<std::uint64_t>{0xa1, 0xb2}));

  const std::string complete = kCompleteEvent;
  EXPECT_FALSE(ZqCrashEvent::parse(complete.substr(0, complete.size() - 4)));  // no end mark
  EXPECT_FALSE(ZqCrashEvent::parse("velquarin-crash-event 2\nsignal 11\nend\n"));
  EXPECT_FALSE(ZqCrashEvent::parse("velquarin-crash-event 1\nsignal eleven\nend\n"));
  EXPECT_FALSE(ZqCrashEvent::parse(""));
}

TEST(ZqCrashReporterClient, HandsEachPendingEventToTheHooksOnceAndRemovesIt) {
  TempFolder folder;
  std::ofstream(folder / "crash-1-2-2.event") << kCompleteEvent;
  std::ofstream(folder / "crash-3-4-4.event") << "velquarin-crash-event 1\nsignal 6\n";  // cut
  std::ofstream(folder / "crash-5-6-6.tmp") << "velquarin-crash-event 1\n";  // being written
  std::ofstream(folder / "notes.txt") << "kept";

  std::string error;
  auto client = ZqCrashReporterClient::create("https://key@example.com/1", error);
  std::vector<ZqCrashEvent> handed;
  client->setBeforeSerializeEvent([](ZqCrashEvent& event) { event.releaseName = "now"; });
  client->setShouldSendEvent([&](const ZqCrashEvent& event) {
    handed.push_back(event);
    return false;
  });
  EXPECT_EQ(client->sendPendingEvents(folder.path()), 1u);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].releaseName, "now");
  EXPECT_EQ(handed[0].eventId.size(), 32u);
  EXPECT_EQ(countFiles(folder.path(), ".event"), 0u);
  EXPECT_TRUE(fs::exists(folder / "crash-5-6-6.tmp"));
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));
  EXPECT_EQ(client->sendPendingEvents(folder.path()), 0u);
}

TEST(ZqSetupCrashReporter, ABadDsnIsLoggedAndTheModuleGoesOnWithoutAClient) {
  auto recorder = std::make_shared<Recorder>();
  ZqAddLogger(recorder);
  ZqSetupCrashReporter("not a dsn");
  ASSERT_TRUE(ZqFlushLog());
  velquarin::platform::MainQueue::shared().drain();
  EXPECT_EQ(recorder->texts,
            (std::vector<std::string>{
                "error starting Sentry Client: The DSN is not a valid crash-reporting URL",
                "Unable to start crash handler! The DSN is not a valid crash-reporting URL",
                "Crash handler installed."}));
  EXPECT_FALSE(ZqCrashReporterClient::sharedClient());
  EXPECT_FALSE(ZqCrashHandler::isInstalled());
  ZqTestCrash();  // no client: nothing happens
}

// The crash tests run in a forked child (death tests) and look at what it left behind.
class CrashHandlerDeathTest : public testing::Test {
 protected:
  TempFolder folder;
};

namespace {
void hostHandler(int, siginfo_t*, void*) {
  _exit(42);
}
}  // namespace

TEST_F(CrashHandlerDeathTest, WritesTheEventThenHandsTheSignalToTheHostsHandler) {
  const std::string directory = folder.path();
  EXPECT_EXIT(
      {
        struct sigaction host {};
        host.sa_sigaction = hostHandler;
        host.sa_flags = SA_SIGINFO;
        sigaction(SIGSEGV, &host, nullptr);
        std::string error;
        if (!ZqCrashHandler::install(directory, "3.1 (3100)", error)) _exit(1);
        ZqCrashReporterClient::create("https://key@example.com/1", error)->crash();
      },
      testing::ExitedWithCode(42), "");
  const auto files = ZqPendingCrashEventFiles(directory);
  ASSERT_EQ(files.size(), 1u);
  auto event = ZqCrashEvent::parse(readFile(files[0]));
  ASSERT_TRUE(event);
  EXPECT_EQ(event->signal, SIGSEGV);
  EXPECT_EQ(event->address, 0x10u);
  EXPECT_EQ(event->crashedRelease, "3.1 (3100)");
  EXPECT_FALSE(event->frames.empty());
}

#if !defined(__SANITIZE_ADDRESS__)
namespace {
volatile bool stopRecursing = false;

// Each frame keeps a buffer live so the recursion cannot be turned into a loop.
int recurse(int depth) {
  if (stopRecursing) return 0;
  volatile char buffer[512];
  buffer[depth % sizeof buffer] = static_cast<char>(depth);
  return recurse(depth + 1) + buffer[0];
}
}  // namespace

TEST_F(CrashHandlerDeathTest, AStackOverflowIsRecordedFromTheAlternateStack) {
  const std::string directory = folder.path();
  EXPECT_EXIT(
      {
        std::string error;
        if (!ZqCrashHandler::install(directory, "r", error)) _exit(1);
        recurse(0);
      },
      testing::KilledBySignal(SIGSEGV), "");
  EXPECT_EQ(ZqPendingCrashEventFiles(directory).size(), 1u);
}
#endif
