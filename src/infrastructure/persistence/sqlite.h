#pragma once

// A thin RAII layer over the SQLite C API: a connection, prepared statements with bound
// parameters, and a transaction guard. Values reach SQL only through bind(); statement texts
// are constants of the caller. Not thread-safe: one connection belongs to one thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace bruneld {

// The one error type of the persistence layer.
class DatabaseError : public std::runtime_error
{
public:
    // code: SQLite's primary result code (SQLITE_READONLY, SQLITE_FULL, ...), 0 when the error
    // did not come from SQLite.
    explicit DatabaseError(const std::string &message, int code = 0, bool newerVersion = false)
        : std::runtime_error(message)
        , m_code(code)
        , m_newerVersion(newerVersion)
    {
    }

    int code() const { return m_code; }

    // A fault of the place rather than of the data, which a fresh connection may get past once
    // the place is fine again.
    enum class WriteFault {
        none,
        notWritable, // read-only file or folder, no permission, cannot be opened
        full,        // the disk (or a size limit) is full
        io,          // any other input/output error
    };
    WriteFault writeFault() const;
    // The file is not a database of ours or its pages are damaged (as opposed to unreachable).
    bool isDamagedFile() const;
    bool isWriteFault() const { return writeFault() != WriteFault::none; }
    // The file was written by a newer version of the program and left as it is.
    bool isNewerVersion() const { return m_newerVersion; }

private:
    int m_code = 0;
    bool m_newerVersion = false;
};

namespace sqlite {

enum class ColumnType { integer, real, text, blob, null };

class Statement final
{
public:
    Statement(sqlite3 *db, sqlite3_stmt *statement) noexcept : m_db(db), m_statement(statement) {}
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in SQLite.
    Statement &bind(int index, std::string_view text);
    Statement &bind(int index, const std::string &text) { return bind(index, std::string_view(text)); }
    Statement &bind(int index, const char *text) { return bind(index, std::string_view(text)); }
    Statement &bind(int index, std::int64_t value);
    Statement &bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement &bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    Statement &bind(int index, std::nullopt_t);
    template <typename T>
    Statement &bind(int index, const std::optional<T> &value)
    {
        return value ? bind(index, *value) : bind(index, std::nullopt);
    }

    // Binds every argument in order, starting at parameter 1.
    template <typename... Args>
    Statement &bindAll(const Args &...args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // True while a row is ready; false once the statement is done. Throws on an error.
    bool step();
    // Runs the statement to its end, ignoring rows.
    void run();
    // Makes the statement ready to run again; bindings are kept until rebound.
    void reset();

    int columnCount() const;
    std::string columnName(int column) const;
    ColumnType columnType(int column) const;
    // Only meaningful for the matching column type; check columnType() first.
    std::string text(int column) const;
    std::int64_t integer(int column) const;

private:
    void check(int result, const char *what) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

class Connection final
{
public:
    // Opens (creating when missing) a database file; ":memory:" gives a private in-memory one.
    static Connection open(const std::string &path);

    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();

    // Closes the file now; any later call fails. For a reopen: SQLite shares one file handle
    // between the connections of a process, so a new connection sees the old one's until then.
    void close();

    Statement prepare(std::string_view sql);
    // One statement without parameters, rows ignored.
    void execute(std::string_view sql);

    // How long a statement waits for another connection's lock before failing as busy.
    void setBusyTimeout(std::chrono::milliseconds timeout);

    int userVersion();
    void setUserVersion(int version);
    bool inTransaction() const;

private:
    explicit Connection(sqlite3 *db) noexcept : m_db(db) {}

    sqlite3 *m_db = nullptr;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() succeeded, so an
// exception anywhere inside leaves the file as it was.
class Transaction final
{
public:
    explicit Transaction(Connection &connection);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction();

    void commit();

private:
    Connection &m_connection;
    bool m_open = true;
};

} // namespace sqlite
} // namespace bruneld
