#pragma once
// A prepared SQLite statement with bound parameters, finalised when it goes out of scope. Values only ever
// reach the database through the Bind calls, never through the statement text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ovalon {

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // False when the statement did not prepare or a bind failed; every later call then does nothing.
  bool ok() const { return m_ok; }
  int errorCode() const { return m_error; }

  // Parameters count from 1, as in the statement text (?1, ?2, ...).
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& Bind(int index, int64_t value);
  SqliteStatement& Bind(int index, double value);
  SqliteStatement& BindBlob(int index, std::span<const uint8_t> bytes);
  SqliteStatement& BindNull(int index);

  // One step: true while a row is available (read it with the column getters).
  bool Step();
  // Steps until the statement is done; true on success.
  bool Run();

  bool IsNull(int column) const;
  int64_t Int64(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;
  std::vector<uint8_t> Blob(int column) const;

 private:
  void Fail(int code);
  sqlite3* m_db;
  sqlite3_stmt* m_stmt = nullptr;
  bool m_ok = false;
  bool m_done = false;
  int m_error = 0;
};

}  // namespace ovalon
