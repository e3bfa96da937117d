#include "core/SafeFileWriter.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "core/ConsoleLog.h"

namespace fs = std::filesystem;

namespace {
std::atomic<unsigned> g_counter{0};
}

SafeFileWriter::SafeFileWriter(const std::string& path) : m_path(path) {
  fs::path target = fs::u8path(path);
  m_tempPath = (target.parent_path() / (target.filename().u8string() + ".tmp" + std::to_string(++g_counter))).u8string();
  m_stream.open(fs::u8path(m_tempPath), std::ios::binary | std::ios::trunc);
  if (!m_stream.is_open()) LOG_ERR("cannot open for writing: ", m_tempPath);
}

SafeFileWriter::~SafeFileWriter() {
  if (m_committed) return;
  if (m_stream.is_open()) m_stream.close();
  std::error_code ec;
  fs::remove(fs::u8path(m_tempPath), ec);
}

bool SafeFileWriter::Commit() {
  if (!m_stream.is_open()) return false;
  m_stream.flush();
  const bool good = m_stream.good();
  m_stream.close();
  std::error_code ec;
  if (!good || m_stream.fail()) {
    LOG_ERR("write failed: ", m_path);
    fs::remove(fs::u8path(m_tempPath), ec);
    return false;
  }
  fs::rename(fs::u8path(m_tempPath), fs::u8path(m_path), ec);
  if (ec) {
    LOG_ERR("cannot replace ", m_path, ": ", ec.message());
    fs::remove(fs::u8path(m_tempPath), ec);
    return false;
  }
  m_committed = true;
  return true;
}
