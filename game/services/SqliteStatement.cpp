/*
 * Wraps one SQLite statement from preparation to finalisation. A caller binds parameters, then
 * either calls Step and reads the columns of each row or calls Run when the rows do not matter.
 * The first error clears m_ok and is logged; the remaining binds and steps then do nothing, so
 * calls can be chained and checked once at the end.
 */
#include "game/services/SqliteStatement.h"

#include <sqlite3.h>

#include "engine/core/Log.h"

namespace ovalon {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : m_db(db) {
  // A null connection is recorded as misuse without a log line, and m_stmt stays null, which the
  // column getters test for.
  if (!db) {
    m_error = SQLITE_MISUSE;
    return;
  }
  // The length -1 makes SQLite read up to the terminating zero. Only the first statement in the
  // text is compiled.
  int rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
  if (rc != SQLITE_OK) {
    Fail(rc);
    return;
  }
  m_ok = true;
}

// Finalising a null statement is a harmless no-op, so a failed preparation needs no special case.
SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

void SqliteStatement::Fail(int code) {
  m_ok = false;
  m_error = code;
  // The message is read at once because the next call on the same connection may overwrite it.
  Log::Warning(std::string("Games service database: ") + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code)));
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  if (m_ok) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
    // away before Step.
    int rc = sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) Fail(rc);
  }
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
  if (m_ok) {
    int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK) Fail(rc);
  }
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
  if (m_ok) {
    int rc = sqlite3_bind_double(m_stmt, index, value);
    if (rc != SQLITE_OK) Fail(rc);
  }
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::span<const uint8_t> bytes) {
  if (m_ok) {
    // An empty blob is still a blob (not NULL).
    static const uint8_t empty = 0;
    const void* data = bytes.empty() ? &empty : bytes.data();
    int rc = sqlite3_bind_blob64(m_stmt, index, data, bytes.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Fail(rc);
  }
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  if (m_ok) {
    int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK) Fail(rc);
  }
  return *this;
}

bool SqliteStatement::Step() {
  if (!m_ok || m_done) return false;
  int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  // Remembered because stepping a finished statement again would make SQLite restart it, and an
  // INSERT would then run twice.
  m_done = true;
  if (rc != SQLITE_DONE) Fail(rc);
  return false;
}

// Rows are discarded. A second Run does not execute the statement again; it only repeats the
// result.
bool SqliteStatement::Run() {
  while (Step()) {
  }
  return m_ok;
}

// Needed to tell NULL from real data, since the getters turn NULL into 0 or an empty value.
bool SqliteStatement::IsNull(int column) const {
  return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

int64_t SqliteStatement::Int64(int column) const { return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0; }

double SqliteStatement::Double(int column) const { return m_stmt ? sqlite3_column_double(m_stmt, column) : 0.0; }

std::string SqliteStatement::Text(int column) const {
  if (!m_stmt) return {};
  // The text is fetched before its size because fetching may convert the value to UTF-8 and change
  // the byte count. Using that count keeps embedded zero bytes.
  const unsigned char* text = sqlite3_column_text(m_stmt, column);
  int size = sqlite3_column_bytes(m_stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

std::vector<uint8_t> SqliteStatement::Blob(int column) const {
  if (!m_stmt) return {};
  const void* data = sqlite3_column_blob(m_stmt, column);
  int size = sqlite3_column_bytes(m_stmt, column);
  // SQLite gives a null pointer for a zero-length blob, so NULL and an empty blob both end here.
  if (!data || size <= 0) return {};
  auto* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace ovalon
