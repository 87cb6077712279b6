/*
 * Runs SQL on a SQLite database through handles that free themselves, and reports failed opens,
 * prepares, binds and steps as DatabaseError. A Connection prepares a Statement, which is bound,
 * stepped until it returns false, and reset before it is bound or run again. The Statement borrows
 * the connection's raw handle for its error texts. A Transaction drives its Connection by
 * reference, so that Connection must outlive it and stay in place.
 */
#include "infrastructure/persistence/sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace bruneld {

// The cases are primary codes and match because the throwing code keeps only the low byte:
// SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10, SQLITE_IOERR.
DatabaseError::WriteFault DatabaseError::writeFault() const
{
    switch (m_code) {
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return WriteFault::notWritable;
    case SQLITE_FULL:
        return WriteFault::full;
    case SQLITE_IOERR:
        return WriteFault::io;
    default:
        return WriteFault::none;
    }
}

bool DatabaseError::isDamagedFile() const
{
    return m_code == SQLITE_CORRUPT || m_code == SQLITE_NOTADB;
}

} // namespace bruneld

namespace bruneld::sqlite {

namespace {

// Must run before any other call on db, because sqlite3_errmsg describes the latest one. The text
// shows the full extended code, while code() gets only the primary one.
[[noreturn]] void fail(sqlite3 *db, int result, std::string_view what)
{
    std::string message(what);
    message += ": ";
    message += db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    message += " (SQLite code ";
    message += std::to_string(result);
    message += ')';
    throw DatabaseError(message, result & 0xff);
}

} // namespace

// --- Statement ---

Statement::Statement(Statement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void Statement::check(int result, const char *what) const
{
    if (result != SQLITE_OK)
        fail(m_db, result, what);
}

Statement &Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed string may be gone before step().
    check(sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "Could not bind a text parameter");
    return *this;
}

Statement &Statement::bind(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(m_statement, index, value), "Could not bind an integer parameter");
    return *this;
}

Statement &Statement::bind(int index, std::nullopt_t)
{
    check(sqlite3_bind_null(m_statement, index), "Could not bind a NULL parameter");
    return *this;
}

bool Statement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    std::string what = "Could not run \"";
    // This is the text as prepared, placeholders included, so it adds no bound values to the
    // message.
    what += sqlite3_sql(m_statement);
    what += '"';
    fail(m_db, result, what);
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    // The error of a failed step is reported by step() itself; reset only rewinds.
    sqlite3_reset(m_statement);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

std::string Statement::columnName(int column) const
{
    const char *name = sqlite3_column_name(m_statement, column);
    return name ? name : "";
}

ColumnType Statement::columnType(int column) const
{
    // Ask before calling text() on the column: that call may convert the value in place, after
    // which the reported type is undefined.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return ColumnType::integer;
    case SQLITE_FLOAT:
        return ColumnType::real;
    case SQLITE_TEXT:
        return ColumnType::text;
    case SQLITE_BLOB:
        return ColumnType::blob;
    default:
        return ColumnType::null;
    }
}

std::string Statement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!data)
        return {};
    // The size is read after sqlite3_column_text, so it counts the bytes of the UTF-8 form, and
    // zero bytes inside the text are kept.
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

// --- Connection ---

Connection Connection::open(const std::string &path)
{
    sqlite3 *db = nullptr;
    // A write-protected file can still open, read-only; the fault then shows at the first write,
    // as SQLITE_READONLY.
    const int result =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (result != SQLITE_OK) {
        std::string message = "Could not open the database file " + path;
        // The handle carries the reason even when opening failed; it must be closed all the same.
        const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        sqlite3_close_v2(db);
        throw DatabaseError(message + ": " + reason, result & 0xff);
    }
    sqlite3_extended_result_codes(db, 1);
    return Connection(db);
}

Connection::Connection(Connection &&other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

Connection &Connection::operator=(Connection &&other) noexcept
{
    if (this != &other) {
        sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Connection::~Connection()
{
    sqlite3_close_v2(m_db);
}

void Connection::close()
{
    // While statements are alive SQLite keeps the file open until the last is finalized, so
    // destroy them first. The null left behind makes prepare() throw and the destructor do
    // nothing.
    sqlite3_close_v2(std::exchange(m_db, nullptr));
}

Statement Connection::prepare(std::string_view sql)
{
    if (!m_db)
        throw DatabaseError("The database connection is closed", SQLITE_CANTOPEN);
    sqlite3_stmt *statement = nullptr;
    // The length is passed because a string_view need not end in a zero byte. Only the first
    // statement is compiled: "A; B" runs A alone.
    const int result = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(m_db, result, "Could not prepare \"" + std::string(sql) + '"');
    }
    // Blank or comment-only text compiles without error to a null statement. The exception carries
    // code 0, so writeFault() gives none.
    if (!statement)
        throw DatabaseError("Empty SQL statement");
    return Statement(m_db, statement);
}

void Connection::execute(std::string_view sql)
{
    prepare(sql).run();
}

void Connection::setBusyTimeout(std::chrono::milliseconds timeout)
{
    sqlite3_busy_timeout(m_db, static_cast<int>(timeout.count()));
}

int Connection::userVersion()
{
    Statement statement = prepare("PRAGMA user_version");
    return statement.step() ? static_cast<int>(statement.integer(0)) : 0;
}

void Connection::setUserVersion(int version)
{
    // PRAGMA takes no parameters; the value is the program's own integer, never outside input.
    execute("PRAGMA user_version = " + std::to_string(version));
}

bool Connection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

// --- Transaction ---

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    // IMMEDIATE takes the write lock here, so a busy database fails before any work is done
    // instead of at the first write.
    m_connection.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // A failed COMMIT or a failed statement may already have ended the transaction.
    if (m_open && m_connection.inTransaction()) {
        // An exception leaving a destructor would end the program, so a failed ROLLBACK must be
        // swallowed.
        try {
            m_connection.execute("ROLLBACK");
        } catch (const DatabaseError &) {
            // Nothing more can be done here; SQLite rolls back a hot journal at the next open.
        }
    }
}

void Transaction::commit()
{
    m_connection.execute("COMMIT");
    // Cleared only once COMMIT has succeeded; if it throws, the destructor still rolls back a
    // transaction left open.
    m_open = false;
}

} // namespace bruneld::sqlite
