#include "Logging/ZqCrashReporterClient.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <regex>
#include <system_error>

#include "Extensions/NSApplication+ZqExtensions.h"
#include "Logging/ZqCrashHandler.h"
#include "Logging/ZqGetRelease.h"
#include "Utilities/ZqLog.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaximumEventBytes = 256 * 1024;

std::mutex sharedMutex;
std::shared_ptr<ZqCrashReporterClient> shared;

std::optional<std::string> readSmallFile(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error || size > kMaximumEventBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return text;
}

std::string newEventId() {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  std::lock_guard lock(mutex);
  char buffer[33];
  std::snprintf(buffer, sizeof buffer, "%016llx%016llx",
                static_cast<unsigned long long>(generator()),
                static_cast<unsigned long long>(generator()));
  return buffer;
}

// Left-overs of a handler that died while writing; an hour gives a crash in progress in
// another process time to finish.
void removeStaleTemporaryFiles(const std::string& directory) {
  std::error_code error;
  const auto cutoff = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    std::error_code statError;
    if (it->path().extension() == ".tmp" && it->last_write_time(statError) < cutoff && !statError) {
      fs::remove(it->path(), statError);
    }
  }
}

}  // namespace

std::shared_ptr<ZqCrashReporterClient> ZqCrashReporterClient::create(std::string_view dsn,
                                                                     std::string& error) {
  if (dsn.empty()) {
    error = "The DSN is empty";
    return nullptr;
  }
  // scheme://public-key[:secret]@host[:port][/path]/project-id
  static const std::regex shape(
      R"(^https?://[A-Za-z0-9._~-]+(:[A-Za-z0-9._~-]*)?@([A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?(/[A-Za-z0-9._~-]+)*/[0-9A-Za-z_-]+/?$)");
  if (dsn.size() > 2048 || !std::regex_match(dsn.begin(), dsn.end(), shape)) {
    // The DSN itself may carry a secret key: it is not repeated in the error.
    error = "The DSN is not a valid crash-reporting URL";
    return nullptr;
  }
  return std::make_shared<ZqCrashReporterClient>(Token{});
}

void ZqCrashReporterClient::setSharedClient(std::shared_ptr<ZqCrashReporterClient> client) {
  std::lock_guard lock(sharedMutex);
  shared = std::move(client);
}

std::shared_ptr<ZqCrashReporterClient> ZqCrashReporterClient::sharedClient() {
  std::lock_guard lock(sharedMutex);
  return shared;
}

std::optional<std::string> ZqCrashReporterClient::pendingDirectory(std::string& problem) {
  // Crash reporting is optional: a caches folder that cannot be made must not end the host.
  const auto caches = zq_findCachesDirectory(problem);
  if (!caches) return std::nullopt;
  return *caches + "/PendingCrashEvents";
}

bool ZqCrashReporterClient::startCrashHandler(std::string& error) {
  std::string problem;
  const auto directory = pendingDirectory(problem);
  if (!directory) {
    error = "There is no caches directory for crash reports: " + problem;
    return false;
  }
  std::error_code fsError;
  if (fs::create_directories(*directory, fsError)) {
    fs::permissions(*directory, fs::perms::owner_all, fsError);
  }
  if (!fs::is_directory(*directory, fsError)) {
    error = "Cannot create the folder for crash reports: " + fsError.message();
    return false;
  }
  if (!ZqCrashHandler::install(*directory, ZqGetRelease(), error)) return false;
  removeStaleTemporaryFiles(*directory);
  sendPendingEvents(*directory);
  return true;
}

std::size_t ZqCrashReporterClient::sendPendingEvents(const std::string& directory) {
  std::size_t handed = 0;
  for (const auto& path : ZqPendingCrashEventFiles(directory)) {
    const auto text = readSmallFile(path);
    auto event = text ? ZqCrashEvent::parse(*text) : std::nullopt;
    std::error_code error;
    if (!event) {
      ZQ_LOG_WARN("Discarding unreadable crash report %@", fs::path(path).filename().string());
      fs::remove(path, error);
      continue;
    }
    event->eventId = newEventId();
    if (beforeSerialize_) beforeSerialize_(*event);
    const bool send = shouldSend_ ? shouldSend_(*event) : true;
    ++handed;
    if (send)
      ZQ_LOG_INFO("Crash report %@ kept in the process: there is no transport", event->eventId);
    fs::remove(path, error);
    if (error) ZQ_LOG_ERROR("Could not remove crash report %@ (%@)", path, error.message());
  }
  return handed;
}

void ZqCrashReporterClient::crash() {
  // A store into the never-mapped first page, through an address the compiler cannot see:
  // a real fault with a real fault address, as a crash in the field would be.
  static volatile std::uintptr_t address = 0x10;
  *reinterpret_cast<volatile int*>(address) = 0;
  std::abort();
}
