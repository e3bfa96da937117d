/*
 * Saves a file by streaming into a temporary beside the target and moving it into place on commit.
 * The constructor picks and opens the temporary, callers write through Stream(), and Commit() must
 * follow, since destruction without a successful one deletes the temporary. A per-thread count of
 * DeferredFlush scopes decides whether Commit() forces the data to disk.
 */
#include "core/SafeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "core/ConsoleLog.h"
#include "platform/DiskFlush.h"

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> g_counter{0};
// A count rather than a flag, so scopes nest: when an inner one ends, 2 drops to 1 and deferral
// stays on.
thread_local int t_deferredFlushes = 0;

// Random enough that two writers, even in two processes, never meet.
std::string RandomSuffix() {
  static thread_local std::mt19937_64 random([] {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ now;
  }());
  // The counter is shared by all threads, so each call mixes in a different value even if two
  // generators were seeded alike.
  const std::uint64_t value = random() ^ (++g_counter * 0x9E3779B97F4A7C15ull);
  char text[17];
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& path) : m_path(path) {
  const fs::path folder = fs::u8path(path).parent_path();
  std::error_code ec;
  // An exists() that fails also returns false and ends the loop, leaving the open below to report
  // the trouble.
  do {
    m_tempPath = (folder / fs::u8path(kTemporaryPrefix + RandomSuffix())).u8string();
  } while (fs::exists(fs::u8path(m_tempPath), ec));
  // Cleared so that a nonzero errno after the open does not stem from an earlier call.
  errno = 0;
  m_stream.open(fs::u8path(m_tempPath), std::ios::binary | std::ios::trunc);
  if (!m_stream.is_open()) {
    m_error = errno ? std::generic_category().message(errno) : "the folder cannot take the file";
    LOG_ERR("cannot open for writing: ", m_path, ": ", m_error);
  }
}

SafeFileWriter::~SafeFileWriter() {
  if (m_committed) return;
  if (m_stream.is_open()) m_stream.close();
  std::error_code ec;
  fs::remove(fs::u8path(m_tempPath), ec);
}

SafeFileWriter::DeferredFlush::DeferredFlush() { ++t_deferredFlushes; }
SafeFileWriter::DeferredFlush::~DeferredFlush() { --t_deferredFlushes; }
bool SafeFileWriter::DeferredFlush::Active() { return t_deferredFlushes > 0; }

bool SafeFileWriter::Commit() {
  // A second call ends here too, since the first closed the stream; an earlier error text is kept.
  if (!m_stream.is_open()) {
    if (m_error.empty()) m_error = "the file is not open";
    return false;
  }
  m_stream.flush();
  // Taken before close(), whose own failure shows in fail(); either one abandons the save.
  const bool good = m_stream.good();
  m_stream.close();
  std::error_code ec;
  if (!good || m_stream.fail()) {
    m_error = "the data could not be written";
    LOG_ERR("write failed: ", m_path);
    fs::remove(fs::u8path(m_tempPath), ec);
    return false;
  }
  const bool flush = !DeferredFlush::Active();
  // The data must be on the disk before the rename makes it the file.
  if (flush && !molvra::platform::FlushFileToDisk(m_tempPath)) {
    m_error = "the data could not be put on the disk";
    LOG_ERR("cannot flush to disk: ", m_path);
    fs::remove(fs::u8path(m_tempPath), ec);
    return false;
  }
  fs::rename(fs::u8path(m_tempPath), fs::u8path(m_path), ec);
  if (ec) {
    m_error = ec.message();
    LOG_ERR("cannot replace ", m_path, ": ", m_error);
    fs::remove(fs::u8path(m_tempPath), ec);
    return false;
  }
  m_committed = true;
  // The new file is in place; a folder that cannot be flushed only risks the
  // old name coming back after a power loss.
  const fs::path folder = fs::u8path(m_path).parent_path();
  // A bare name such as a.json has an empty parent path, so the current directory is flushed
  // instead.
  if (flush && !molvra::platform::FlushFolderToDisk(folder.empty() ? std::string(".") : folder.u8string()))
    LOG_WARNING("cannot flush the folder of ", m_path);
  return true;
}

int SafeFileWriter::RemoveStaleTemporaries(const std::string& folder) {
  const std::string prefix = kTemporaryPrefix;
  // Collected first and deleted afterwards, because changing a folder during iteration leaves it
  // unspecified which entries are seen.
  std::vector<fs::path> stale;
  std::error_code ec;
  for (fs::directory_iterator it(fs::u8path(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().u8string();
    std::error_code fileEc;
    if (name.compare(0, prefix.size(), prefix) == 0 && it->is_regular_file(fileEc)) stale.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& path : stale)
    if (fs::remove(path, ec)) ++removed;
  if (removed > 0) LOG_INFO("removed ", removed, " temporaries of an interrupted save in ", folder);
  return removed;
}
